// The passwords of URLs, in every shape that a page or the user may write them, reach neither the lookup server nor
// the rating service nor a trace nor a status; and no other text is cut on their account.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { binaries, windowsPath } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexpane-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true }));

// One word that nothing else on the way holds, so that a password is found in any spelling of what surrounds it.
const PASSWORD = 'sesame';
const HAS_PASSWORD = new RegExp(PASSWORD, 'i');

// Each written shape of a link and of a form's action, each to a host of its own, all with the password.
const LINKS = [
  ['l1.test', `https://lina:${PASSWORD}@l1.test/a`],
  ['l2.test', `//lina:${PASSWORD}@l2.test/a`],
  ['l3.test', `\\\\lina:${PASSWORD}@l3.test\\a`],
  ['l4.test', `///lina:${PASSWORD}@l4.test/a`],
  ['l5.test', `HTTPS://lina:${PASSWORD}@l5.test/a`],
  ['l6.test', `http://proxy.test/go?u=https%3A%2F%2Flina%3A${PASSWORD}%40l6.test%2F`],
];
const ACTIONS = [
  ['f1.test', `//fay:${PASSWORD}@f1.test/a`],
  ['f2.test', `\\\\fay:${PASSWORD}@f2.test\\a`],
  ['f3.test', `///fay:${PASSWORD}@f3.test/a`],
  ['f4.test', `https://fay:${PASSWORD}@f4.test/a`],
];

const form = (action) =>
  `<form action="${action}" method="post">User <input name="u"> Password <input type="password" name="p"></form>`;
const PAGE = [
  '<p>Visit https://a.test now. Contact: bob@x.com</p>',
  ...LINKS.map(([, href], i) => `<a href="${href}">link ${i}</a>`),
  ...ACTIONS.map(([, action]) => form(action)),
].join('\n');

// The page URL, and a proxy's target, plain and percent-encoded. Each user's name is to reach the services.
const PAGE_URLS = [
  ['alice', 'pw1.test', `https://alice:${PASSWORD}@pw1.test/a`],
  ['gina', 'pw2.test', `http://proxy.test/go?u=https://gina:${PASSWORD}@pw2.test/`],
  ['hana', 'pw3.test', `http://proxy.test/go?u=https%3A%2F%2Fhana%3A${PASSWORD}%40pw3.test%2F`],
];

// What the lookup server is asked about each page: the look-up that the setting below forces, the check of a suspected
// page, and the report of a whole suspected page's analysis.
const REQUESTS = ['lookup', 'check', 'analysis'];

// A log-in form on a page is suspected. Each link, each action and the body text has an indicator that fires on it,
// so that the texts found are traced as its result.
function configuration() {
  const found = (field, host) => ({ field, method: 'Contains', texts: [host] });
  const indicators = [
    { field: 'Url', method: 'HttpsCredentialForm' },
    { field: 'BodyText', method: 'Contains', text: 'bob@x.com' },
    ...LINKS.map(([host]) => found('Links', host)),
    ...ACTIONS.map(([host]) => found('FormActions', host)),
  ].map((expression, i) => ({
    stage: 1, priority: i + 1, ifMatched: i === 0 ? 0.95 : 0.5, ifNotMatched: i === 0 ? 0.25 : 0.5,
    expressions: [expression],
  }));
  const [json, image] = ['passwords.json', 'passwords.dat'].map((name) => path.join(folder, name));
  fs.writeFileSync(json, JSON.stringify({
    resources: {
      lookupServerHost: 'localhost', pageReportHost: 'localhost', wholePageAnalysis: true, reportPageAnalysis: true,
    },
    proxyPatterns: [{ pattern: 'http://proxy.test/go', parameter: 'u' }],
    indicators,
  }));
  const published = spawnSync('wine', [path.join(binaries, 'ConfigPublisher.exe'), windowsPath(json), '--file',
    windowsPath(image)], { encoding: 'utf8' });
  assert.equal(published.status, 0, published.stderr);
  return image;
}

// A URL's user name and host, as written or percent-encoded.
const withUser = (user, host) => new RegExp(`${user}(@|%40)${host}`, 'i');

// What an indicator found, as traced.
const foundTexts = (traces) => traces.flatMap((line) => line.match(/ fired: found '(.*)/)?.[1] ?? []);

// Waits are bounded where they are made; this bounds the whole, far above the seconds that a kind takes.
for (const kind of [1, 3]) {
  test(`kind ${kind}: no password leaves the machine or reaches a trace`, { timeout: 300_000 }, async () => {
    const session = await Session.start({
      kind, config: configuration(), trace: 4, services: { ratings: ['--log'] },
      settings: [['Dynamic\\VLX\\Settings\\WebProtection', 'ForcePhishingLookup_OnContentLoaded', 1]],
    });
    try {
      // A whole page's analysis is reported as the next page begins: one more page follows.
      for (const [, , url] of PAGE_URLS) await session.visit(url, { html: PAGE });
      await session.visit('http://next.test/', { html: '<p>Next</p>' });
      for (const [, host] of PAGE_URLS) {
        for (const request of REQUESTS) await session.services.lookup.waitForLine(new RegExp(`^${request} .*${host}`));
      }
    } finally {
      await session.close();
    }

    const { lookup, ratings } = session.services;
    const seen = [
      ['the lookup server', lookup.lines],
      ['the rating service', ratings.lines],
      ['the traces', session.traces],
      ['the host', [session.statuses, session.reports, session.navigations].map((list) => JSON.stringify(list))],
    ];
    for (const [name, lines] of seen) {
      assert.deepEqual(lines.filter((line) => HAS_PASSWORD.test(line)), [], `${name} saw a password`);
    }

    // Each page was looked up and checked, and rated, with its user name. The server is asked about a proxy's target
    // decoded; the rating service rates the URL as the browser has it, the target still encoded.
    for (const [user, host] of PAGE_URLS) {
      for (const request of REQUESTS) {
        const asked = lookup.lines.filter((line) => line.startsWith(`${request} `) && line.includes(host));
        assert.ok(asked.length > 0 && asked.every((line) => line.includes(`${user}@${host}`)), `${request} ${host}`);
      }
      const rated = ratings.lines.filter((line) => line.includes(host));
      assert.ok(rated.length > 0 && rated.every((line) => withUser(user, host).test(line)), `rated ${host}`);
    }

    // Every link and action was found, in what the engine traced of its results, with its user name.
    const found = foundTexts(session.traces);
    for (const [host] of [...LINKS, ...ACTIONS]) {
      const user = host.startsWith('l') ? 'lina' : 'fay';
      const texts = found.filter((text) => text.includes(host));
      assert.ok(texts.length > 0, `${host} was found`);
      assert.ok(texts.every((text) => withUser(user, host).test(text)), texts.join('\n'));
    }

    // The page's own text keeps its address in what the engine found, and nowhere is it cut.
    assert.ok(found.some((text) => /contact: bob@x\.com/i.test(text)), 'the body text is found whole');
    assert.deepEqual(session.traces.filter((line) => /contact@x\.com/i.test(line)), []);
  });
}
