// Form actions as pages write them, with blanks, line breaks, slashes and schemes, judged where the browser posts them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';
import { login, oneRule } from './fixtures.mjs';

// A log-in form is suspected where it posts to x.test; the other rule suspects a relative .php action.
const RULES = {
  host: () => oneRule('posts-to-x', { field: 'CredentialFormHosts', method: 'Equals', texts: ['x.test'] }),
  relativePhp: () => oneRule('relative-php', { field: 'Url', method: 'RelativePhpAction' }),
};

// Each action on a page of a plain host, with the host that Chromium posts it to and whether it is a relative .php
// action (it begins, as the browser reads it, with neither "http" nor "/").
const SHAPES = [
  ['http', 'https://x.test/a.php', 'x.test', false],
  ['http', ' https://x.test/a.php', 'x.test', false],
  ['http', '&#13;&#10;https://x.test/a.php', 'x.test', false],
  ['http', 'ht&#9;tps://x.test/a.php', 'x.test', false],
  ['http', 'https://x.te&#10;st/a.php', 'x.test', false],
  ['http', 'https:\\\\x.test\\a.php', 'x.test', false],
  ['http', ' a.php', 'plain.test', true],
];
for (const scheme of ['http', 'https']) {
  const isHttps = scheme === 'https';
  SHAPES.push(
    [scheme, '//x.test/a.php', 'x.test', false],
    [scheme, '///x.test/a.php', 'x.test', false],
    [scheme, '\\\\x.test\\a.php', 'x.test', false],
    [scheme, '/\\x.test/a.php', 'x.test', false],
    [scheme, '\\/x.test/a.php', 'x.test', false],
    [scheme, 'https:x.test/a.php', isHttps ? 'plain.test' : 'x.test', isHttps],
    [scheme, 'https:/x.test/a.php', isHttps ? 'plain.test' : 'x.test', false],
    [scheme, 'http:x.test/a.php', isHttps ? 'x.test' : 'plain.test', !isHttps],
    [scheme, '/x.test/a.php', 'plain.test', false],
    [scheme, 'x.test/a.php', 'plain.test', true],
  );
}

for (const kind of [1, 3]) {
  for (const [rule, makeConfig] of Object.entries(RULES)) {
    test(`kind ${kind}: a form is judged by where the browser posts it (${rule})`, async (t) => {
      const session = await Session.start({ kind, config: makeConfig(), services: { lookup: false, ratings: false } });
      try {
        for (const [index, [scheme, action, host, isRelativePhp]] of SHAPES.entries()) {
          await t.test(`${JSON.stringify(action)} on ${scheme}`, async () => {
            const { statuses } = await session.visit(`${scheme}://plain.test/f/${index}`, { html: login(action) });
            // The browser itself agrees on where the form goes.
            const posted = await session.page.evaluate(() => document.forms[0].action);
            assert.equal(new URL(posted).host, host);

            const suspected = rule === 'host' ? host === 'x.test' : isRelativePhp;
            assert.equal(engineStatuses(statuses).at(-1).level, suspected ? 600 : 50);
          });
        }
      } finally {
        await session.close();
      }
    });
  }
}
