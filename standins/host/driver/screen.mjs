/** Where the browser's content area lies on Wine's screen of 1024 by 768. A page unit is one pixel. */
export const CONTENT_AREA = { x: 0, y: 48, width: 1024, height: 720 };
