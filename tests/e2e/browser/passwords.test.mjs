// The passwords of URLs, in every shape that a page or the user may write them, reach neither the lookup server nor
// the rating service nor a trace; and no other text is cut on their account.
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

// A log-in form that is sent encrypted is suspected, so the server is asked to check the page; links and the body
// are looked at, so that their texts are traced as results.
function configuration() {
  const [json, image] = ['passwords.json', 'passwords.dat'].map((name) => path.join(folder, name));
  fs.writeFileSync(json, JSON.stringify({
    resources: { lookupServerHost: 'localhost', pageReportHost: 'localhost' },
    proxyPatterns: [{ pattern: 'http://proxy.test/go', parameter: 'u' }],
    indicators: [
      { stage: 1, priority: 1, ifMatched: 0.95, ifNotMatched: 0.25,
        expressions: [{ field: 'Url', method: 'HttpsCredentialForm' }] },
      { stage: 1, priority: 2, ifMatched: 0.5, ifNotMatched: 0.5,
        expressions: [{ field: 'Links', method: 'Contains', text: 'test' }] },
      { stage: 1, priority: 3, ifMatched: 0.5, ifNotMatched: 0.5,
        expressions: [{ field: 'BodyText', method: 'Contains', text: 'bob@x.com' }] },
    ],
  }));
  const published = spawnSync('wine', [path.join(binaries, 'ConfigPublisher.exe'), windowsPath(json), '--file',
    windowsPath(image)], { encoding: 'utf8' });
  assert.equal(published.status, 0, published.stderr);
  return image;
}

const form = (action) =>
  `<form action="${action}" method="post">User <input name="u"> Password <input type="password" name="p"></form>`;

// Each written shape of a link and of an action, all with passwords.
const PAGE = [
  '<p>Visit https://a.test now. Contact: bob@x.com</p>',
  ...['https://lina:pw@l1.test/a', '//lina:pw@l2.test/a', '\\\\lina:pw@l3.test\\a', '///lina:pw@l4.test/a',
    'HTTPS://lina:pw@l5.test/a', 'http://proxy.test/go?u=https%3A%2F%2Flina%3Apw%40l6.test%2F']
    .map((href, i) => `<a href="${href}">link ${i}</a>`),
  ...['//fay:pw@f1.test/a', '\\\\fay:pw@f2.test\\a', '///fay:pw@f3.test/a', 'https://fay:pw@f4.test/a'].map(form),
].join('\n');

const PAGE_URLS = [
  'https://alice:pw@pw1.test/a',
  'http://proxy.test/go?u=https://gina:pw@pw2.test/',
  'http://proxy.test/go?u=https%3A%2F%2Fhana%3Apw%40pw3.test%2F',
];

const PASSWORD = /:pw@|%3Apw/i;

for (const kind of [1, 3]) {
  test(`kind ${kind}: no password leaves the machine or reaches a trace`, async () => {
    const session = await Session.start({
      kind, config: configuration(), trace: 4, services: { ratings: ['--log'] },
      settings: [['Dynamic\\VLX\\Settings\\WebProtection', 'ForcePhishingLookup_OnContentLoaded', 1]],
    });
    try {
      for (const url of PAGE_URLS) await session.visit(url, { html: PAGE });
      await session.services.lookup.waitForLine(/^check .*pw1\.test/);
    } finally {
      await session.close();
    }

    const { lookup, ratings } = session.services;
    for (const [name, lines] of [['the lookup server', lookup.lines], ['the rating service', ratings.lines],
      ['the traces', session.traces]]) {
      assert.deepEqual(lines.filter((line) => PASSWORD.test(line)), [], `${name} saw a password`);
    }

    // Each URL was asked about, with its user name.
    // The server looks up a proxy's target, decoded; the rating service rates the URL as the browser has it.
    for (const [looked, rated] of [['alice@pw1.test', 'alice@pw1.test'], ['gina@pw2.test', 'gina@pw2.test'],
      ['hana@pw3.test', 'hana%40pw3.test']]) {
      assert.ok(lookup.lines.some((line) => line.startsWith('lookup ') && line.includes(looked)), looked);
      assert.ok(ratings.lines.some((line) => line.includes(rated)), rated);
    }
    assert.ok(lookup.lines.some((line) => line.startsWith('check ') && line.includes('alice@pw1.test')));
    assert.ok(session.traces.some((line) => line.includes('alice@pw1.test')), 'the traces are on');

    // The page's own text keeps its address, in what the engine found and in every trace.
    assert.ok(session.traces.some((line) => /contact: bob@x\.com/i.test(line)), 'the body text is traced whole');
    assert.ok(session.traces.every((line) => !/contact@x\.com/i.test(line)));
  });
}
