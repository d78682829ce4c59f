// The page's script against the host's own: whatever it does in its world, the host still reads the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { samples } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';
import { pageTricks } from './page-tricks.mjs';

// A log-in form that the sample rules suspect, at 600, only when they can see it.
const IMITATION = 'http://northmoorbank.secure-signin.example/account/verify.html';
const imitationHtml = fs.readFileSync(path.join(samples, 'sites', IMITATION.replace('http://', '')), 'utf8');

/** The page with the trick as its first script. */
const withTrick = (html, script) => html.replace(/<head[^>]*>/i, (tag) => `${tag}<script>${script}</script>`);

for (const kind of [1, 2, 3]) {
  test(`kind ${kind}: a page's tricks do not hide its log-in form`, async (t) => {
    const session = await Session.start({ kind, services: { lookup: false } });
    try {
      for (const [index, { name, script }] of pageTricks.entries()) {
        await t.test(name, async () => {
          const { statuses } = await session.visit(`${IMITATION}?trick=${index}`, { html: withTrick(imitationHtml, script) });
          assert.equal(engineStatuses(statuses).at(-1).level, 600);
        });
      }
      // Nor can the page see what the host runs in its own world.
      assert.equal(await session.page.evaluate(() => typeof hexpaneAgent + typeof zpexGetDOM), 'undefinedundefined');
    } finally {
      await session.close();
    }
  });
}
