// The host that each reference of a page names is the one that the browser sends it to: escapes that spell a letter,
// capitals, letters beyond ASCII and IPv4 addresses written in any of their forms. Each is judged by a rule that fires
// on that host, and Chromium is asked where it goes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';
import { login, oneRule } from './fixtures.mjs';

const SCHEMES = ['http', 'https'];

// What a form's action checks, the action, and the host that Chromium posts the form to: none ('') where it cannot
// read the action, and then it posts the form nowhere (it shows "about:blank#blocked").
const ACTIONS = [
  ['an escaped capital, no scheme', '//X%41.TEST/a.php', 'xa.test'],
  ['an escaped capital behind a scheme', 'https://p%41ypal.test/a.php', 'paypal.test'],
  ['a letter beyond ASCII', '//bücher.test/a.php', 'xn--bcher-kva.test'],
  ['a capital beyond ASCII, back slashes', '\\\\BÜCHER.test\\a.php', 'xn--bcher-kva.test'],
  ['Cyrillic letters', '//банк.test/a.php', 'xn--80ab2al.test'],
  ['an address with a hexadecimal part', '//0x7f.0.0.1/a.php', '127.0.0.1'],
  ['an address as one number', 'https://2130706433/a.php', '127.0.0.1'],
  ['an address of two parts', '//127.1/a.php', '127.0.0.1'],
  ['an address of three parts', '//1.2.3/a.php', '1.2.0.3'],
  ['a letter in the last part: a name', '//1.2.3.a/a.php', '1.2.3.a'],
  ['an escape of a slash', '//a%2Fb.test/a.php', ''],
  ['five parts: no address', '//1.2.3.4.5/a.php', ''],
];

// Where Chromium posts the page's form.
function postedHost() {
  try {
    return new URL(document.forms[0].action).hostname;
  } catch {
    return '';
  }
}

// The hosts of one trusted domain, and the statistic that credits each kind of element to it.
const TRUSTED_HOSTS = ['xn--bcher-kva.test', '127.0.0.1'];
const ELEMENTS = {
  TrustedLinkCount: (at) => `<a href="${at}/">Books</a>`,
  TrustedImageCount: (at) => `<img src="${at}/i.png">`,
  TrustedScriptHostCount: (at) => `<script src="${at}/r.js"></script>`,
};

// What each reference checks, where it points as a link, an image and a script, and the host that Chromium goes to.
const REFERENCES = [
  ['a host beyond ASCII', 'https://bücher.test', 'xn--bcher-kva.test'],
  ['a host beyond ASCII, no scheme', '//bücher.test', 'xn--bcher-kva.test'],
  ['an address as one number', '//2130706433', '127.0.0.1'],
  ['an address of two parts', '//127.1', '127.0.0.1'],
  ['an address with a hexadecimal part', '//0x7f.0.0.1', '127.0.0.1'],
  ['a host that the domain does not list', '//bucher.test', 'bucher.test'],
];

// Where Chromium fetches the page's one link, image or script from.
function referencedHost() {
  const element = document.querySelector('a, img, script[src]');
  return new URL(element.href ?? element.src).hostname;
}

const SUSPECTED = 600;
const PLAIN = 50;

const configurations = new Map();
function configuration(name, expression, more) {
  if (!configurations.has(name)) configurations.set(name, oneRule(name, expression, more));
  return configurations.get(name);
}

const postsTo = (host) =>
  configuration(`posts-to-${host || 'nowhere'}`, { field: 'CredentialFormHosts', method: 'Equals', texts: [host] });
const credits = (statistic) =>
  configuration(`credits-${statistic}`, { field: statistic, method: 'GreaterThan', integer: 0 },
    { trustedDomains: [{ key: 'books', hosts: TRUSTED_HOSTS }] });
const favicon = () => configuration('favicon', { field: 'FaviconHost', method: 'Equals', texts: ['plain.test'] });

async function withSession(kind, config, body) {
  const session = await Session.start({ kind, config, services: { lookup: false, ratings: false } });
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

let pages = 0;
// The level of the verdict on a page of a plain host, and the host that Chromium finds there.
async function judge(session, scheme, html, findHost) {
  const { statuses } = await session.visit(`${scheme}://plain.test/${++pages}`, { html });
  return { level: engineStatuses(statuses).at(-1).level, host: await session.page.evaluate(findHost) };
}

for (const kind of [1, 3]) {
  test(`kind ${kind}: a form posts to the host that the browser reads in its action`, async (t) => {
    for (const host of new Set(ACTIONS.map(([, , posted]) => posted))) {
      await withSession(kind, postsTo(host), async (session) => {
        for (const [what, action] of ACTIONS.filter(([, , posted]) => posted === host)) {
          for (const scheme of SCHEMES) {
            await t.test(`${what}: ${JSON.stringify(action)} on ${scheme}`, async () => {
              const judged = await judge(session, scheme, login(action), postedHost);
              assert.equal(judged.host, host, 'Chromium posts elsewhere');
              const expected = host ? `the form is not read as posted to ${host}` : 'a host is read where none is';
              assert.equal(judged.level, SUSPECTED, expected);
            });
          }
        }
      });
    }
  });

  test(`kind ${kind}: links, images and scripts are credited to the trusted domain of their host`, async (t) => {
    for (const [statistic, element] of Object.entries(ELEMENTS)) {
      await withSession(kind, credits(statistic), async (session) => {
        for (const [what, at, host] of REFERENCES) {
          for (const scheme of SCHEMES) {
            await t.test(`${statistic}, ${what}: ${JSON.stringify(at)} on ${scheme}`, async () => {
              const judged = await judge(session, scheme, element(at), referencedHost);
              assert.equal(judged.host, host, 'Chromium goes elsewhere');
              const isTrusted = TRUSTED_HOSTS.includes(host);
              assert.equal(judged.level, isTrusted ? SUSPECTED : PLAIN, `${host} is ${isTrusted ? 'not ' : ''}credited`);
            });
          }
        }
      });
    }
  });

  test(`kind ${kind}: a relative shortcut icon comes from the page's host`, () =>
    withSession(kind, favicon(), async (session) => {
      for (const scheme of SCHEMES) {
        const html = '<link rel="shortcut icon" href="i.ico"><p>Hello';
        const judged = await judge(session, scheme, html, () => new URL(document.querySelector('link').href).hostname);
        assert.equal(judged.host, 'plain.test');
        assert.equal(judged.level, SUSPECTED, `the icon's host on ${scheme} is not the page's`);
      }
    }));
}
