// Runs the collection script in Chromium, and hands what it returns to the engine's own reader.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../../standins/host/driver/browser.mjs';
import { root } from '../../../standins/host/driver/paths.mjs';

const script = readFileSync(path.join(root, 'src/phishing/page/ZPEX_CHROME.JS'), 'utf8');
const pageDump = path.resolve(root, process.env.HEXPANE_BIN ?? 'build/release/bin', 'page_dump.exe');

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

/** `prepare` runs in the page first. The page's clock stands still unless it says otherwise. */
async function collect(html, prepare = () => {}) {
  const tab = await browser.newPage();
  try {
    await tab.route('**/*', (route) => route.request().url() === 'http://site.test/'
      ? route.fulfill({ contentType: 'text/html; charset=utf-8', body: html })
      : route.abort());
    await tab.goto('http://site.test/', { referer: 'http://from.test/' });
    await tab.evaluate('Date.now = () => 0; undefined');
    await tab.evaluate(prepare);
    return await tab.evaluate(`(() => { ${script}; return zpexGetDOM(); })()`);
  } finally {
    await tab.close();
  }
}

/** Checks the members that `expected` names, and gives the whole record. */
function read(collected, expected = {}) {
  const input = Buffer.from(collected, 'utf16le');
  const page = JSON.parse(execFileSync('wine', [pageDump], { input, maxBuffer: 1 << 28 }));
  assert.ok(page.complete, 'the string does not parse to its end');
  assert.deepEqual(Object.fromEntries(Object.keys(expected).map((key) => [key, page[key]])), expected);
  return page;
}

test('every group reaches the page record', async () => {
  read(await collect(`<!--Top--><title>Sign In</title><link rel="shortcut icon" href="//icons.test/i">
    <body background="Back.gif"><p>Hello \` 😀</p><p></p>
    <table background="t"><tr><td background="d"></td></tr></table>
    <form action="Go.php">User<input value="Ann"><input type="password"><select></select><textarea></textarea>
      <button>Send</button></form>
    <object>xSWF</object><object></object><iframe src="Inner"></iframe>
    <img src="a.gif" width="3" height="4"><img src="b.gif" width="wide" style="height: 9px; display: block"><img>
    <map><area href="/area"></map><a href="next">Next</a>
    <script language="JavaScript">var a = \`S1\`;</script><script src="Lib.js"></script>`), {
    title: 'sign in',
    favicon: 'icons.test',
    referrer: 'http://from.test/',
    comments: ['top'],
    background: 'back.gif',
    backgrounds: ['back.gif', 't', 'd'],
    paragraphs: 2,
    visibleParagraphs: 1,
    rows: 1,
    selects: 1,
    passwords: 1,
    values: 'ann',
    buttons: ['send'],
    forms: [{ action: 'go.php', inputs: 2, passwords: 1, selects: 1, textAreas: 1, labels: ' user  hello ` 😀 ' }],
    flash: true,
    iframes: ['inner'],
    images: ['a.gif', 'b.gif'],
    widths: [3, 0],
    heights: [4, 9],
    links: ['http://site.test/area', 'http://site.test/next'],
    linkTexts: ['next'],
    scripts: ['var a = `s1`;'],
    scriptLanguages: ['javascript'],
    scriptSources: ['lib.js'],
    signature: '4n2ISI2G',
  });
  read(await collect('<frameset><frame src="A"><frame></frameset>'), {
    frames: ['a'],
    signature: '',
    tags: ['HTML', 'HEAD', 'FRAMESET', 'FRAME', 'FRAME'],
  });
});

test('the signature has a letter for each visual item, in runs', async () => {
  const types = ['text', 'hidden', 'email', 'submit', 'reset', 'button', 'checkbox', 'radio', 'image', 'file'];
  read(await collect(`${types.map((type) => `<input type="${type}">`).join('')}
    <img src="a" width="1" height="1"><hr><img src="a" width="1" height="2"><ul><li></ul><ol></ol><div></div><br>`),
  { signature: '3I3BCRGFnG5n' });
});

test('the script knows itself among the scripts of the page', async () => {
  read(await collect(`<script>mine = 1</script><script>${script}</script>`), { scripts: ['mine = 1'] });
});

test('a typed password is not collected', async () => {
  const collected = await collect('<form><input type="password"></form>', () => {
    document.querySelector('input').value = 'hunter2';
  });
  assert.ok(!collected.includes('hunter2'));
  read(collected, { passwords: 1 });
});

test('the limits hold', async () => {
  const page = read(await collect(`<form>${'<input>'.repeat(2000)}</form>${'<form></form>'.repeat(59)}
    ${'<img src="a" width="1" height="1">'.repeat(600)}${'<i></i>'.repeat(3000)}${'<a href="a"></a>'.repeat(600)}
    ${'<script>1</script>'.repeat(60)}`), { elements: 5000 });
  assert.deepEqual(
    [page.forms.length, page.forms[0].inputs, page.images.length, page.tags.length, page.links.length, page.scripts.length],
    [50, 1500, 600, 4999, 500, 50]);
});

test('a collection that runs out of time still gives a whole string', async () => {
  const page = read(await collect(`<title>t</title>${'<a href="a"></a>'.repeat(1000)}`, () => {
    let now = 0;
    Date.now = () => (now += 100);
  }), { title: 't', links: [] });
  assert.ok(page.tags.length > 0 && page.tags.length < 200);
});

test('names of elements do not blind the collector', async () => {
  const ofDocument = ['forms', 'scripts', 'body', 'title', 'referrer', 'URL', 'firstChild', 'childNodes',
    'getElementsByTagName'];
  const ofForm = ['elements', 'length', 'getAttribute', 'action', 'tagName', 'nodeType', 'firstChild', 'nextSibling',
    'childNodes'];
  const page = read(await collect(`<title>t</title>
    <form action="drop">${ofForm.map((name) => `<input type="password" name="${name}">`).join('')}</form>
    ${ofDocument.map((name) => `<form name="${name}"></form>`).join('')}<a href="a">text</a><script>1</script>`), {
    title: 't',
    text: 'text',
    referrer: 'http://from.test/',
    passwords: ofForm.length,
    links: ['http://site.test/a'],
    scripts: ['1'],
  });
  assert.equal(page.forms.length, ofDocument.length + 1);
  assert.deepEqual([page.forms[0].action, page.forms[0].passwords], ['drop', ofForm.length]);
  assert.equal(page.tags.at(-1), 'SCRIPT');
});

test('values that are no plain strings do not corrupt the format', async () => {
  const collected = await collect('<body><a href="b">b</a><input>', () => {
    document.body.prepend(document.createElementNS('http://www.w3.org/2000/svg', 'A'), new Comment('a\0b'));
    Object.defineProperty(document.querySelector('input'), 'value', { value: ['`', '#1'] });
  });
  assert.ok(!collected.includes('\0'));
  read(collected, { links: ['http://site.test/b'], comments: ['a'], values: '' });
});
