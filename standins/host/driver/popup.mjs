// Renders the host's popup control: a frame over the page, and an arrow. program/PopupControl.cpp is the other end.
import { CONTENT_AREA } from './screen.mjs';
import { RESOURCE_PROTOCOL } from './web.mjs';

const TEMPLATE_NAME = 'popup.html';
const ARROW_SIZE = 20;

// The functions down to the class run in the browser: createOverlay, removeOverlay and layOut in the host's own world
// of the page, which keeps the overlay, and the others in the popup.

function createOverlay(url) {
  const overlay = document.createElement('hexpane-popup');
  overlay.style.cssText = 'all: initial; position: fixed; z-index: 2147483647; visibility: hidden; pointer-events: none;' +
    'left: 0; top: 0; filter: drop-shadow(0 3px 8px #0005)';
  const frame = document.createElement('iframe');
  frame.style.cssText = 'position: absolute; border: 0; width: 600px; height: 600px; pointer-events: auto';
  frame.scrolling = 'no';
  frame.src = url;
  overlay.attachShadow({ mode: 'open' }).append(frame, document.createElement('div'));
  document.documentElement.append(overlay);
  window.hexpanePopup = overlay;
  return new Promise((resolve) => frame.addEventListener('load', () => resolve()));
}

function removeOverlay() {
  window.hexpanePopup?.remove();
  window.hexpanePopup = undefined;
}

function prepareTemplate(rightToLeft) {
  if (rightToLeft) document.dir = 'rtl';
  addEventListener('click', (event) => {
    event.preventDefault();
    const id = event.target.closest('[action], a, button')?.id;
    if (id) window.hexpanePopupClick(id);
  });
}

function applyChanges({ id, changes }) {
  const element = document.getElementById(id);
  for (const { kind, name, value } of changes) {
    if (kind === 'html') element.innerHTML = value;
    else if (kind === 'text') element.textContent = value;
    else if (kind === 'set') element.setAttribute(name, value);
    else element.removeAttribute(name);
  }
}

async function describeTemplate() {
  await Promise.allSettled([...document.images].map((image) => image.decode()));
  const style = getComputedStyle(document.body);
  const { width, height } = document.body.getBoundingClientRect();
  const marked = document.getElementById('body');
  return {
    width: Math.ceil(width + 2 * parseFloat(style.marginTop)),
    height: Math.ceil(height + 2 * parseFloat(style.marginTop)),
    pointer: marked?.getAttribute('pointer'),
    arrowOffset: Number(/foreground-position: (\d+)px/.exec(marked?.getAttribute('style'))?.[1] ?? 0),
    arrowColour: parseFloat(style.borderTopWidth) > 0 ? style.borderTopColor : '#667',
  };
}

function layOut({ box, content, arrow }) {
  const overlay = window.hexpanePopup;
  const place = (element, { x, y, width, height }) =>
    Object.assign(element.style, { left: `${x}px`, top: `${y}px`, width: `${width}px`, height: `${height}px` });
  const [frame, triangle] = overlay.shadowRoot.children;
  place(overlay, box);
  place(frame, content);
  triangle.style.cssText = arrow ? `position: absolute; background: ${arrow.colour}; clip-path: polygon(${arrow.shape})` : '';
  if (arrow) place(triangle, arrow);
  overlay.style.visibility = 'visible';
}

/** Shares the popup's box between the template and the arrow. */
function arrange(box, { width, height, pointer, arrowOffset, arrowColour }) {
  const middle = Math.round((height - ARROW_SIZE) / 2);
  // A box may be wider than its template, which then moves as far as the arrow needs.
  const shift = Math.max(0, Math.min(arrowOffset + ARROW_SIZE, box.width) - width);
  const [content, arrow] = {
    Left: [{ x: ARROW_SIZE, y: 0 }, { x: 0, y: middle, shape: '25% 50%, 100% 0, 100% 100%' }],
    Right: [{ x: 0, y: 0 }, { x: width, y: middle, shape: '75% 50%, 0 0, 0 100%' }],
    Top: [{ x: shift, y: ARROW_SIZE }, { x: arrowOffset, y: 0, shape: '50% 25%, 0 100%, 100% 100%' }],
    Bottom: [{ x: shift, y: 0 }, { x: arrowOffset, y: height, shape: '50% 75%, 0 0, 100% 0' }],
  }[pointer] ?? [{ x: 0, y: 0 }];
  return {
    box,
    content: { ...content, width, height },
    arrow: arrow && { ...arrow, width: ARROW_SIZE, height: ARROW_SIZE, colour: arrowColour },
  };
}

export class PopupRenderer {
  /** While one is open: its Playwright `frame`, its `box` in the page's viewport, and the side of its `pointer`. */
  popup = null;
  #page;
  #web;
  #tab;

  static async attach(host, page, web, tab) {
    const renderer = new PopupRenderer(page, web, tab);
    // Every frame has the binding, the page's own too; only a click in the popup's template is the user's. The page
    // can send the popup's frame elsewhere, but not keep its URL.
    await page.exposeBinding('hexpanePopupClick', ({ frame }, id) => {
      const isPopup = frame === renderer.popup?.frame && frame.url() === RESOURCE_PROTOCOL + TEMPLATE_NAME;
      if (isPopup) void tab.enqueue(() => host.call('popupClick', { id }));
    });
    page.on('framedetached', (frame) => {
      if (frame === renderer.popup?.frame) renderer.popup = null;
    });
    Object.assign(host.handlers, {
      popupOpen: (args) => renderer.#open(args),
      popupClose: () => renderer.#close(),
      popupPlace: (args) => renderer.#place(args),
      popupMeasure: () => renderer.popup.frame.evaluate(describeTemplate),
      popupChange: (args) => renderer.popup.frame.evaluate(applyChanges, args),
      popupAttribute: (args) =>
        renderer.popup.frame.evaluate(({ id, name }) => document.getElementById(id)?.getAttribute(name), args),
    });
    return renderer;
  }

  constructor(page, web, tab) {
    this.#page = page;
    this.#web = web;
    this.#tab = tab;
  }

  async #open({ html, rightToLeft }) {
    this.#web.setResource(TEMPLATE_NAME, Buffer.from(html));
    const url = RESOURCE_PROTOCOL + TEMPLATE_NAME;
    await this.#tab.evaluate(createOverlay, url);
    const frame = this.#page.frames().findLast((candidate) => candidate.url() === url && !candidate.isDetached());
    if (!frame) throw new Error('the popup has gone');
    await frame.evaluate(prepareTemplate, rightToLeft);
    this.popup = { frame };
  }

  async #place({ x, y, width, height }) {
    const box = { x: x - CONTENT_AREA.x, y: y - CONTENT_AREA.y, width, height };
    const template = await this.popup.frame.evaluate(describeTemplate);
    await this.#tab.evaluate(layOut, arrange(box, template));
    Object.assign(this.popup, { box, pointer: template.pointer });
  }

  async #close() {
    this.popup = null;
    await this.#tab.evaluate(removeOverlay);
  }
}
