// The part of scripts/run that shows the search annotation.
import fs from 'node:fs';
import path from 'node:path';
import { root } from './paths.mjs';

const SEARCHES = [
  {
    name: 'search',
    url: 'https://www.rummagle.example/search.html?q=boots',
    panes: { safe: 0, certified: 1, shop: 2, caution: 3, 'risky-shop': 4, unsafe: 6, 'not-rated': 8 },
  },
  { name: 'search-rtl', url: 'https://ar.rummagle.example/search.html?q=boots', panes: { 'unsafe-shop-rtl': 7 } },
];

/** The annotated results of a page or a frame, in order: the host of each, and the file and label of its image. */
export function annotatedResults(frame) {
  return frame.$$eval('img[id^=wgresult_]', async (images) => {
    await Promise.all(images.map((image) => image.decode()));
    return images.map(({ previousElementSibling: link, src, alt }) => ({
      host: link.hostname,
      file: src.slice(src.lastIndexOf('/') + 1),
      label: alt,
    }));
  });
}

/** Visits the sample searches, points at results, and saves what there is to see. Gives the lines of a report. */
export async function tourSearches(session) {
  const folder = path.join(root, 'build/screenshots');
  fs.rmSync(folder, { recursive: true, force: true });

  let results;
  for (const { name, url, panes } of SEARCHES) {
    await session.visit(url);
    results = await annotatedResults(session.page);
    if (results.length === 0) throw new Error(`${url} has not been annotated`);
    await session.screenshot(path.join(folder, `${name}.png`));

    for (const [rating, index] of Object.entries(panes)) {
      await session.point(`#wgresult_${index}`);
      if (!session.popup) throw new Error(`the pane has not opened for ${results[index].host}`);
      await session.screenshot(path.join(folder, `pane-${rating}.png`));
      // The pane may cover the next image.
      await session.click(session.popup.frame.locator('#Close'));
    }
  }

  const rows = [{ host: 'Search result', label: 'Marked as' }, ...results];
  const width = Math.max(...rows.map(({ host }) => host.length));
  return [...rows.map(({ host, label }) => `${host.padEnd(width)}  ${label}`), '', `Screenshots are in ${path.relative(root, folder)}/`];
}
