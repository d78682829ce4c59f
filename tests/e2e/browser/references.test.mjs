// Every kind of reference that a page writes names the host from which the browser fetches it, or to which it goes,
// and none where the browser refuses the reference or fetches nothing for it. Each shape that the browser refuses
// stands beside a near miss from which it fetches; Chromium is asked where each points.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';
import { login, oneRule } from './fixtures.mjs';

// Each reference, and the host to which Chromium sends it: none ('') where it sends nothing.
const SHAPES = [
  ['//bank.test%2Fx.png', ''],
  ['//bank.test/x.png', 'bank.test'],
  ['//bank.test%23.x/', ''],
  ['//bank.test/%23.x/', 'bank.test'],
  ['//evil.test%23.good.test/i.ico', ''],
  ['//good.test%40evil.test/i.ico', ''],
  ['//good.test@evil.test/i.ico', 'evil.test'],
  ['//bank%2Dtest/', 'bank-test'],
  ['//good%C3.test/i.ico', ''],
  ['//good%C3%A9.test/i.ico', 'xn--good-epa.test'],
  ['//1.2.3.4.5/s.js', ''],
  ['//1.2.3.4/s.js', '1.2.3.4'],
  ['https://256.1.1.1/i.ico', ''],
  ['https://255.1.1.1/i.ico', '255.1.1.1'],
  ['mailto:a@bank.test', ''],
  ['file://bank.test/s.js', ''],
  ['wss://bank.test/s.js', ''],
  ['ftp://bank.test/s.js', ''],
  ['http+x://bank.test/s.js', ''],
  ['https://bank.test/s.js', 'bank.test'],
];

// The hosts that the near misses name, and those that a reading of a refused shape could take for its host.
const NAMED = [...new Set(SHAPES.map(([, host]) => host).filter(Boolean))];
const TAKEN_FOR = ['1.2.3.4.5', '256.1.1.1', 'bank.test/x.png', 'bank.test#.x', 'evil.test#.good.test',
  'good.test@evil.test', 'good\uFFFD.test'];

// Each kind of reference: how a page writes it, its attribute, and the rule that fires where it names a listed host.
const KINDS = {
  link: {
    html: (at) => `<a href="${at}">Bank</a>`,
    rule: { field: 'TrustedLinkCount', method: 'GreaterThan', integer: 0 },
  },
  image: {
    html: (at) => `<img src="${at}">`,
    rule: { field: 'TrustedImageCount', method: 'GreaterThan', integer: 0 },
  },
  script: {
    html: (at) => `<script src="${at}"></script>`,
    rule: { field: 'TrustedScriptHostCount', method: 'GreaterThan', integer: 0 },
  },
  icon: {
    html: (at) => `<link rel="shortcut icon" href="${at}"><p>Hello`,
    rule: { field: 'FaviconHost', method: 'Equals', texts: [...NAMED, ...TAKEN_FOR] },
  },
  action: {
    html: login,
    rule: { field: 'CredentialFormHosts', method: 'Equals', texts: [...NAMED, ...TAKEN_FOR] },
  },
};
const TRUSTED = { trustedDomains: [{ key: 'bank', hosts: [...NAMED, '1.2.3.4.5', '256.1.1.1'] }] };

// Where Chromium sends the page's one reference: the host of the http or https URL that it reads, and none where it
// reads none, or one of a scheme from which it fetches nothing here (a form of mailto: opens no web page).
function pointsTo() {
  const element = document.querySelector('a, img, script[src], link, form');
  const attribute = { a: 'href', img: 'src', script: 'src', link: 'href', form: 'action' }[element.localName];
  const written = element.getAttribute(attribute);
  try {
    const url = new URL(written, document.baseURI);
    return ['http:', 'https:'].includes(url.protocol) ? url.hostname : '';
  } catch {
    return '';
  }
}

const SUSPECTED = 600;
const PLAIN = 50;

for (const kind of [1, 3]) {
  for (const [name, { html, rule }] of Object.entries(KINDS)) {
    test(`kind ${kind}: a ${name} names the host that the browser sends it to, or none`, async (t) => {
      const config = oneRule(`reference-${name}`, rule, name === 'icon' || name === 'action' ? {} : TRUSTED);
      const session = await Session.start({ kind, config, services: { lookup: false, ratings: false } });
      try {
        for (const [index, [at, host]] of SHAPES.entries()) {
          for (const scheme of ['http', 'https']) {
            await t.test(`${JSON.stringify(at)} on ${scheme}`, async () => {
              const { statuses } = await session.visit(`${scheme}://plain.test/${name}/${index}`, { html: html(at) });
              assert.equal(await session.page.evaluate(pointsTo), host, 'Chromium sends it elsewhere');
              const level = engineStatuses(statuses).at(-1).level;
              const expected = host ? `not read as ${host}` : 'a host is read where none is';
              assert.equal(level, host ? SUSPECTED : PLAIN, expected);
            });
          }
        }
      } finally {
        await session.close();
      }
    });
  }
}
