// The page's script against the host's own: whatever it does in its world, the host still reads the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { samples } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';
import { pageTricks } from './page-tricks.mjs';

// A log-in form, on a host that says nothing: the sample rules suspect the page, at 600, only when they see the form.
const PAGE = 'http://unrated.test/verify.html';
const html = fs.readFileSync(path.join(samples, 'sites/northmoorbank.secure-signin.example/account/verify.html'), 'utf8');

/** The page with the trick as its first script. */
const withTrick = (script) => html.replace(/<head[^>]*>/i, (tag) => `${tag}<script>${script}</script>`);

async function finalLevel(session, url, page) {
  return engineStatuses((await session.visit(url, { html: page })).statuses).at(-1).level;
}

// The last runs the collector among the page's own scripts, as a host may that does not isolate it: then the collector
// has to defend itself.
const hosts = [
  { kind: 1, isolated: true }, { kind: 2, isolated: true }, { kind: 3, isolated: true }, { kind: 3, isolated: false },
];

for (const { kind, isolated } of hosts) {
  test(`kind ${kind}${isolated ? '' : ', collector in the page\'s world'}: a page's tricks do not hide its log-in form`, async (t) => {
    const session = await Session.start({ kind, isolated, services: { lookup: false } });
    try {
      await t.test('without its form the page is not suspected', async () => {
        assert.equal(await finalLevel(session, `${PAGE}?without-form`, html.replace(/<form.*<\/form>/s, '')), 50);
      });
      for (const [index, { name, script }] of pageTricks.entries()) {
        await t.test(name, async () => assert.equal(await finalLevel(session, `${PAGE}?trick=${index}`, withTrick(script)), 600));
      }
      // Nor can the page see what the host runs in its own world.
      if (isolated) {
        assert.equal(await session.page.evaluate(() => typeof hexpaneAgent + typeof zpexGetDOM), 'undefinedundefined');
      }
    } finally {
      await session.close();
    }
  });
}
