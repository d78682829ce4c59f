// Form actions that a page writes with blanks, tabs and line breaks, judged where the browser posts them.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { binaries, windowsPath } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexpane-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true }));

// One rule: a log-in form that is sent encrypted is suspected.
function secureLoginRule() {
  const [json, image] = ['secure-login.json', 'secure-login.dat'].map((name) => path.join(folder, name));
  fs.writeFileSync(json, JSON.stringify({
    resources: { lookupServerHost: 'localhost', pageReportHost: 'localhost' },
    indicators: [{ stage: 1, priority: 1, ifMatched: 0.95, ifNotMatched: 0.25,
      expressions: [{ field: 'Url', method: 'HttpsCredentialForm' }] }],
  }));
  const published = spawnSync('wine', [path.join(binaries, 'ConfigPublisher.exe'), windowsPath(json), '--file',
    windowsPath(image)], { encoding: 'utf8' });
  assert.equal(published.status, 0, published.stderr);
  return image;
}

const login = (action) =>
  `<form action="${action}" method="post">User <input name="u"> Password <input type="password" name="p"></form>`;

// The page lies on a plain host, so that only an action on https://x.test can match.
const ACTIONS = [
  ['the plain action', 'https://x.test/a.php', 600],
  ['a leading blank', ' https://x.test/a.php', 600],
  ['a line break in front', '&#13;&#10;https://x.test/a.php', 600],
  ['a tab in the scheme', 'ht&#9;tps://x.test/a.php', 600],
  ['a line break in the host', 'https://x.te&#10;st/a.php', 600],
  ['backslashes', 'https:\\\\x.test\\a.php', 600],
  ['a relative action', ' a.php', 50],
];

for (const kind of [1, 3]) {
  test(`kind ${kind}: a form is judged by where the browser posts it`, async (t) => {
    const session = await Session.start({ kind, config: secureLoginRule(), services: { lookup: false, ratings: false } });
    try {
      for (const [title, action, level] of ACTIONS) {
        await t.test(title, async () => {
          const html = login(action);
          const { statuses } = await session.visit(`http://plain.test/${encodeURIComponent(title)}`, { html });
          assert.equal(engineStatuses(statuses).at(-1).level, level);

          // The browser itself agrees on where the form goes.
          const posted = await session.page.evaluate(() => document.forms[0].action);
          assert.equal(posted, level === 600 ? 'https://x.test/a.php' : 'http://plain.test/a.php');
        });
      }
    } finally {
      await session.close();
    }
  });
}
