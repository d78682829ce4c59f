// The passwords of URLs, in every shape that a page or the user may write them, reach neither the lookup server nor
// the rating service nor a trace nor a status nor what the module asks the host to open; and no other text is cut on
// their account.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { samples } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';
import { login, publish } from './fixtures.mjs';

// One word that nothing else on the way holds, so that a password is found in any spelling of what surrounds it.
const PASSWORD = 'sesame';
// The password of a proxy's target that only the proxy's pattern finds, as it has no scheme or stands in the path. To
// all else that reads the proxy's URL it is a query value or a path, and the rating plug-in knows no proxy patterns:
// only the lookup server, which is asked about the target, is to hear none of it.
const UNWRAPPED = 'parsnip';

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

// Sentences of the page's text: what each checks, as written, as the engine is to find it (in lower case), and what a
// cut of the URL's "credentials" would leave of it where nothing in it is a password. A URL in prose ends before a
// character that no URI holds; what a URI may hold, such as ' , ; ( ), it spans.
const PROSE = [
  ['a blank ends a URL', 'Visit https://a.test now. Contact: bob@x.com', 'visit https://a.test now. contact: bob@x.com',
    'contact@x.com'],
  ['a comma belongs to a URL', `See http://a.test,bob:${PASSWORD}@x.com`, 'see http://a.test,bob@x.com', null],
  ['an apostrophe belongs to a URL', `Log in at https://o'brien:${PASSWORD}@x.test/ today`,
    "log in at https://o'brien@x.test/ today", null],
  ['full-width marks end a URL', '请访问https://a.test，联系人:k@x.com', '请访问https://a.test，联系人:k@x.com',
    '联系人@x.com'],
  ['a dash ends a URL', 'Visit https://a.test\u2014Carl:ok@x.com', 'visit https://a.test\u2014carl:ok@x.com',
    'carl@x.com'],
  ['an ellipsis ends a URL', 'Visit https://a.test\u2026Dora:ok@x.com', 'visit https://a.test\u2026dora:ok@x.com',
    'dora@x.com'],
  ['curly quotes end a URL', 'See \u201chttps://a.test\u201dEmil:ok@x.com',
    'see \u201chttps://a.test\u201demil:ok@x.com', 'emil@x.com'],
  ['a no-break space ends a URL', 'Visit https://a.test\u00a0Gus:ok@x.com', 'visit https://a.test\u00a0gus:ok@x.com',
    'gus@x.com'],
  ['a password in prose is cut', `Visit https://u:${PASSWORD}@h.test/ now`, 'visit https://u@h.test/ now', null],
];

// Statements of a script that never runs, in the same columns: a comma in credentials, and a quote that ends a URL.
const SCRIPT = [
  ['a password in script text is cut', `fetch("https://a,b:${PASSWORD}@x.test/");`, 'fetch("https://a,b@x.test/");',
    null],
  ['a quote ends a URL in script text', 'fetch("https://a.test/" + "hal:ok@x.com");',
    'fetch("https://a.test/" + "hal:ok@x.com");', 'hal@x.com'],
];

const PAGE = [
  `<p>${PROSE.map(([, written]) => written).join(' ')}</p>`,
  `<script>function never() { ${SCRIPT.map(([, written]) => written).join(' ')} }</script>`,
  ...LINKS.map(([, href], i) => `<a href="${href}">link ${i}</a>`),
  ...ACTIONS.map(([, action]) => login(action)),
].join('\n');

// A URL carried in the parameter "u" of a URL of each host in turn, the innermost first, escaped once more at each
// level or not at all.
const carried = (url, hosts, escape) =>
  hosts.reduce((inner, host) => `http://${host}/?u=${escape ? encodeURIComponent(inner) : inner}`, url);

// Page URLs: what each checks, the URL, the host that the lookup server is asked about, and what all that the services
// hear of it is to hold: the user name and the host of the URL that held the password where one is cut; where nothing
// is a password, the proxy's target whole or, if none is given, the page URL, which the lookup server hears decoded
// once. The server is asked about a proxy's target. Each URL with a password that only a reader finds stands beside one
// like it in which nothing is a password.
const PAGE_URLS = [
  ['the page URL', `https://alice:${PASSWORD}@pw1.test/a`, 'pw1.test', 'alice@pw1.test'],
  ['a proxy target', `http://proxy.test/go?u=https://gina:${PASSWORD}@pw2.test/`, 'pw2.test', 'gina@pw2.test'],
  ['a proxy target escaped', `http://proxy.test/go?u=https%3A%2F%2Fhana%3A${PASSWORD}%40pw3.test%2F`, 'pw3.test',
    'hana@pw3.test'],
  ['a proxy target escaped in part', `http://proxy.test/?u=https://gina:${PASSWORD}%40pw4.test/`, 'pw4.test',
    'gina@pw4.test'],
  ['escapes in lower case', `http://proxy.test/?u=https://gina%3a${PASSWORD}%40pw5.test/`, 'pw5.test', 'gina@pw5.test'],
  ['a proxy target behind "+"', `http://proxy.test/?u=+https://gina:${PASSWORD}@pw6.test/`, 'pw6.test',
    'gina@pw6.test'],
  ['a proxy target without a scheme', `http://cproxy.test/?u=gina:${UNWRAPPED}@pw7.test/`, 'pw7.test', 'gina@pw7.test'],
  ['a proxy target in the path', `http://csproxy.test/browse/gina:${UNWRAPPED}@pw8.test/x`, 'pw8.test',
    'gina@pw8.test'],
  ['a proxy target in the path, a colon in its path', 'http://csproxy.test/browse/pw9.test/gina:k@x', 'pw9.test',
    'pw9.test/gina:k@x'],
  ['a path after a comma', 'http://a1.test/x,//b:k@d.test', 'a1.test', null],
  ['a path after "+"', 'http://a2.test/a+//b:k@d.test', 'a2.test', null],
  ['a path in brackets', 'http://a3.test/p(//b:k@d.test)', 'a3.test', null],
  ['a URL carried two levels deep, escaped at each',
    carried(`https://g:${PASSWORD}@h.test/`, ['n0.test', 'e2.test'], true), 'e2.test', 'g@h.test'],
  ['the same, a colon in its path', carried('https://h.test/g:k@x', ['n0.test', 'e2n.test'], true), 'e2n.test', null],
  ['a URL carried three levels deep, escaped at each',
    carried(`https://g:${PASSWORD}@h.test/`, ['n0.test', 'n1.test', 'e3.test'], true), 'e3.test', 'g@h.test'],
  ['the same, a colon in its path', carried('https://h.test/g:k@x', ['n0.test', 'n1.test', 'e3n.test'], true),
    'e3n.test', null],
  ['a URL carried four levels deep',
    carried(`https://g:${PASSWORD}@h.test/`, ['n0.test', 'n1.test', 'n2.test', 'r4.test']), 'r4.test', 'g@h.test'],
  ['the same, a colon in its path', carried('https://h.test/g:k@x', ['n0.test', 'n1.test', 'n2.test', 'r4n.test']),
    'r4n.test', null],
  ['a URL carried five levels deep',
    carried(`https://g:${PASSWORD}@h.test/`, ['n0.test', 'n1.test', 'n2.test', 'n3.test', 'r5.test']), 'r5.test',
    'g@h.test'],
  ['the same, a colon in its path',
    carried('https://h.test/g:k@x', ['n0.test', 'n1.test', 'n2.test', 'n3.test', 'r5n.test']), 'r5n.test', null],
  ["a URL escaped in a fragment's parameter", `http://fr.test/#u=https%3A%2F%2Fg%3A${PASSWORD}%40x.test%2F`, 'fr.test',
    'g@x.test'],
  ['the same without a scheme', 'http://frn.test/#u=g%3Ak%40x.test%2F', 'frn.test', null],
  ["a URL as a parameter's name", `http://pn.test/?https://g:${PASSWORD}@m.test/=1`, 'pn.test', 'g@m.test'],
  ['the same without a scheme', 'http://pnn.test/?g:k@m.test/=1', 'pnn.test', null],
];

// A search page whose own URL holds a password, which its ratings request carries as its text, and a result with one.
const SEARCH = {
  url: `https://www.rummagle.example/search.html?q=https://u:${PASSWORD}@h.example/`,
  heard: 'https://www.rummagle.example/search.html?q=https://u@h.example/',
  result: `https://u:${PASSWORD}@coupon-storm.example/boots`,
  resultHeard: 'https://u@coupon-storm.example/boots',
};
const SEARCH_HTML = fs.readFileSync(path.join(samples, 'sites/www.rummagle.example/search.html'), 'utf8')
  .replace('http://coupon-storm.example/boots', SEARCH.result);
const RESULT_IMAGE = '#wgresult_3';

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
    { field: 'ScriptTexts', method: 'Contains', texts: ['fetch('] },
    ...LINKS.map(([host]) => found('Links', host)),
    ...ACTIONS.map(([host]) => found('FormActions', host)),
  ].map((expression, i) => ({
    stage: 1, priority: i + 1, ifMatched: i === 0 ? 0.95 : 0.5, ifNotMatched: i === 0 ? 0.25 : 0.5,
    expressions: [expression],
  }));
  return publish('passwords', {
    resources: {
      lookupServerHost: 'localhost', pageReportHost: 'localhost', wholePageAnalysis: true, reportPageAnalysis: true,
    },
    proxyPatterns: [
      { pattern: 'http://proxy.test/', parameter: 'u' },
      { pattern: 'http://cproxy.test/', parameter: 'u' },
      { pattern: 'http://csproxy.test/browse/', completeScheme: true },
    ],
    indicators,
  });
}

// A text with its "@" as written or percent-encoded, once or more.
const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const anyAt = (text) => new RegExp(text.split('@').map(escapeRegExp).join('(@|%(25)*40)'), 'i');
const holding = (text) => ({ test: (line) => line.includes(text) });

// What an indicator found, as traced.
const foundTexts = (traces) => traces.flatMap((line) => line.match(/ fired: found '(.*)/)?.[1] ?? []);

const holdingAny = (lines, words) => lines.filter((line) => words.some((word) => line.toLowerCase().includes(word)));

// Waits are bounded where they are made; this bounds the whole, far above the seconds that a kind takes.
for (const kind of [1, 3]) {
  test(`kind ${kind}: no password leaves the machine or reaches a trace`, { timeout: 300_000 }, async (t) => {
    const session = await Session.start({
      kind, config: configuration(), trace: 4, services: { ratings: ['--log'] },
      settings: [['Dynamic\\VLX\\Settings\\WebProtection', 'ForcePhishingLookup_OnContentLoaded', 1]],
    });
    try {
      for (const [, url] of PAGE_URLS) await session.visit(url, { html: PAGE });

      // The result's full report, by its image and by the pane's link, and the pane's "Report site".
      await session.visit(SEARCH.url, { html: SEARCH_HTML });
      await session.click(RESULT_IMAGE);
      assert.ok(session.popup, "the result's pane has not opened");
      await session.click(session.popup.frame.locator('#FullReport'));
      await session.click(session.popup.frame.locator('#ReportSite'));

      // A whole page's analysis is reported as the next page begins: one more page follows.
      await session.visit('http://next.test/', { html: '<p>Next</p>' });
      const { lookup } = session.services;
      for (const [, , host] of PAGE_URLS) {
        for (const request of REQUESTS) await lookup.waitForLine(new RegExp(`^${request} .*${host}`));
      }
      await lookup.waitForLine(/^lookup .*rummagle/);
    } finally {
      await session.close();
    }

    const { lookup, ratings } = session.services;
    const seen = [
      ['the lookup server', lookup.lines, [PASSWORD, UNWRAPPED]],
      ['the rating service', ratings.lines, [PASSWORD]],
      ['the traces', session.traces, [PASSWORD]],
      ['the host', [session.statuses, session.reports, session.navigations].map((list) => JSON.stringify(list)),
        [PASSWORD, UNWRAPPED]],
    ];
    for (const [name, lines, passwords] of seen) {
      await t.test(`no password reaches ${name}`, () => assert.deepEqual(holdingAny(lines, passwords), []));
    }

    // Each page was looked up, checked and reported, and rated, with its user name or whole. The rating service rates
    // the URL as the browser has it, a target still encoded; a target that only a pattern finds it hears as written.
    for (const [what, url, host, kept] of PAGE_URLS) {
      await t.test(`${what}: ${url}`, () => {
        const [asWritten, decoded] = kept ? [anyAt(kept), anyAt(kept)] : [url, decodeURIComponent(url)].map(holding);
        for (const request of REQUESTS) {
          const asked = lookup.lines.filter((line) => line.startsWith(`${request} `) && line.includes(host));
          assert.ok(asked.length > 0 && asked.every((line) => decoded.test(line)), `${request}:\n${asked.join('\n')}`);
        }
        if (url.includes(UNWRAPPED)) return;
        const rated = ratings.lines.filter((line) => line.includes(host));
        assert.ok(rated.length > 0 && rated.every((line) => asWritten.test(line)), `rated:\n${rated.join('\n')}`);
      });
    }

    // The search page was looked up, and its results rated in a request whose text is the page URL, each with its
    // user name; the host was asked to open the result's URL with it.
    await t.test(`a search page: ${SEARCH.url}`, () => {
      assert.ok(lookup.lines.some((line) => line.startsWith(`lookup ${SEARCH.heard} `)), 'the page is not looked up');
      assert.ok(ratings.lines.some((line) => line.includes(SEARCH.heard) && line.includes(SEARCH.resultHeard)),
        `no request for the results carries the page URL:\n${holdingAny(ratings.lines, ['rummagle']).join('\n')}`);
    });
    await t.test(`the full report and "Report site" of a search result: ${SEARCH.result}`, () => {
      const report = (fullReport) => ({ url: SEARCH.resultHeard, fullReport });
      assert.deepEqual(session.reports.map(({ url, fullReport }) => ({ url, fullReport })),
        [report(true), report(true), report(false)]);
    });

    // Every link and action was found, in what the engine traced of its results, with its user name.
    const found = foundTexts(session.traces);
    await t.test('links and actions are found with their user names', () => {
      for (const [host] of [...LINKS, ...ACTIONS]) {
        const user = host.startsWith('l') ? 'lina' : 'fay';
        const texts = found.filter((text) => text.includes(host));
        assert.ok(texts.length > 0, `${host} was found`);
        assert.ok(texts.every((text) => anyAt(`${user}@${host}`).test(text)), texts.join('\n'));
      }
    });

    // The page's text is found with each sentence whole, or without its password, and nowhere is one cut short.
    for (const [what, written, whole, cut] of [...PROSE, ...SCRIPT]) {
      await t.test(`${what}: ${written}`, () => {
        assert.ok(found.some((text) => text.includes(whole)), `"${whole}" is not found`);
        if (cut) assert.deepEqual(holdingAny(session.traces, [cut]), []);
      });
    }
  });
}
