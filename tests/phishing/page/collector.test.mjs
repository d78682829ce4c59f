// Runs the collection script in Chromium, and hands what it returns to the engine's own reader.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser } from '../../../standins/host/driver/browser.mjs';
import { root } from '../../../standins/host/driver/paths.mjs';
import { pageTricks } from '../../e2e/browser/page-tricks.mjs';

const script = readFileSync(path.join(root, 'src/phishing/page/ZPEX_CHROME.JS'), 'utf8');
const pageDump = path.resolve(root, process.env.HEXPANE_BIN ?? 'build/release/bin', 'page_dump.exe');

let browser;
before(async () => { browser = await launchBrowser(); });
after(() => browser.close());

/** Opens HTML at http://site.test/, with scripts that run in it before its own, and gives what `action` gives. */
async function inPage(html, initScripts, action) {
  const tab = await browser.newPage();
  try {
    for (const initScript of initScripts) await tab.addInitScript(initScript);
    await tab.route('**/*', (route) => route.request().url() === 'http://site.test/'
      ? route.fulfill({ contentType: 'text/html; charset=utf-8', body: html })
      : route.abort());
    await tab.goto('http://site.test/', { referer: 'http://from.test/' });
    return await action(tab);
  } finally {
    await tab.close();
  }
}

const loadAndCollect = `(() => { ${script}; return zpexGetDOM(); })()`;

/** `prepare` runs in the page first, given `argument`. The page's clock stands still unless it says otherwise. */
function collect(html, prepare = () => {}, argument = undefined) {
  return inPage(html, [], async (tab) => {
    await tab.evaluate('Date.now = () => 0; undefined');
    await tab.evaluate(prepare, argument);
    return tab.evaluate(loadAndCollect);
  });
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
  const page = read(await collect(`<title>t</title>${'<a href="a"></a>'.repeat(4000)}`, () => {
    let now = 0;
    Date.now = () => (now += 100);
  }), { title: 't', links: [] });
  assert.ok(page.tags.length > 0 && page.tags.length < 4000);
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

test('a text too long for the string leaves only itself out, and a long one that fits is kept', async () => {
  const page = read(await collect('<title>t</title><form><button>Send</button></form><a href="a">Next</a>', () => {
    const long = 'x'.repeat(2 ** 29 - 24);
    const { get: innerText } = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'innerText');
    Object.defineProperty(HTMLElement.prototype, 'innerText', {
      get() { return this === document.body ? long : innerText.call(this); },
    });
    document.title = 'T'.repeat(1_000_000);
  }), { text: '', buttons: ['send'], linkTexts: ['next'], links: ['http://site.test/a'] });
  assert.equal(page.title, 't'.repeat(1_000_000));
});

const LOG_IN = `<title>Sign in</title><form action="/login.php"><input name="user"><input type="password" name="pass">
  <button>Sign in</button></form><a href="/help">Help</a>`;
const LOG_IN_FORMS = [{ action: '/login.php', inputs: 2, passwords: 1 }];
const formsOf = (page) => page.forms.map(({ action, inputs, passwords }) => ({ action, inputs, passwords }));

/**
 * Runs a trick of the page's script, then the collector, and gives the collected string and the milliseconds that the
 * collection took. The collector is loaded after the page's scripts, as a host that injects it late does, or before
 * them, as one that injects it first. It runs in the page's own world, whose built-ins the trick may have spoilt for
 * Playwright too, so a script that runs ahead of the trick takes what it needs and leaves the result in an attribute,
 * which Playwright reads from a world of its own.
 */
function collectAfterTrick(html, trick, loadedFirst) {
  function collectOnLoad([source, loadedFirst]) {
    const { apply } = Reflect;
    const evaluate = eval;
    const clock = performance.now.bind(performance);
    const setAttribute = Element.prototype.setAttribute;
    const root = Object.getOwnPropertyDescriptor(Document.prototype, 'documentElement').get;
    if (loadedFirst) evaluate(source);
    addEventListener('load', () => {
      const start = clock();
      let collected = '';
      try {
        collected = loadedFirst ? zpexGetDOM() : evaluate(`${source}; zpexGetDOM()`);
      } catch {
        // nothing was collected, which the reader finds
      }
      const html = apply(root, document, []);
      apply(setAttribute, html, ['data-milliseconds', `${clock() - start}`]);
      apply(setAttribute, html, ['data-collected', collected]);
    });
  }
  const run = `(${collectOnLoad})(${JSON.stringify([script, loadedFirst])})`;
  // The trick is the page's first script, so that its declarations are the page's globals.
  return inPage(`<script>${trick}</script>${html}`, [run], async (tab) => {
    const root = tab.locator('html[data-collected]');
    return [await root.getAttribute('data-collected'), Number(await root.getAttribute('data-milliseconds'))];
  });
}

for (const loadedFirst of [false, true]) {
  test(`what the page's script did before ${loadedFirst ? 'the page loaded' : 'the collector came'} does not hide its log-in form`,
    async (t) => {
      assert.deepEqual(formsOf(read((await collectAfterTrick(LOG_IN, '', loadedFirst))[0])), LOG_IN_FORMS);
      for (const { name, script: trick } of pageTricks) {
        await t.test(name, async () => {
          const [collected] = await collectAfterTrick(LOG_IN, trick, loadedFirst);
          assert.deepEqual(formsOf(read(collected, { passwords: 1 })), LOG_IN_FORMS);
        });
      }
    });
}

test('a page that never ends, or a huge one, is collected within the time budget, even where the clock stands still', async () => {
  const BUDGET = 1000;
  const endlessText = `Object.defineProperty(Node.prototype, 'firstChild', { get: () => document.createTextNode('x') });`;
  const endlessElements = `Object.defineProperty(Node.prototype, 'firstChild', { get: () => document.createElement('i') });`;
  const endlessSiblings = `Object.defineProperty(Node.prototype, 'nextSibling', { get: () => document.createTextNode('x') });`;
  const stillClock = 'Date.now = performance.now = () => 0;';
  // Each paragraph's inner HTML holds all below it.
  const nestedParagraphs = `addEventListener('DOMContentLoaded', () => {
    let paragraph = document.body;
    for (let level = 0; level < 2000; level++) paragraph = paragraph.appendChild(document.createElement('p'));
    paragraph.textContent = 'x'.repeat(1_000_000);
  });`;
  const huge = `${LOG_IN}${'<div><p>text <i>x</i></p><a href="a">a</a></div>'.repeat(100_000)}`;
  for (const [html, trick] of [
    [LOG_IN, endlessText], [LOG_IN, endlessElements], [huge, ''], [LOG_IN, nestedParagraphs],
    [LOG_IN, stillClock + endlessText], [LOG_IN, stillClock + endlessElements], [LOG_IN, stillClock + endlessSiblings],
    [huge, stillClock],
  ]) {
    const [collected, milliseconds] = await collectAfterTrick(html, trick, false);
    assert.deepEqual(formsOf(read(collected)), LOG_IN_FORMS);
    assert.ok(milliseconds < BUDGET * 1.5, `${milliseconds} ms`);
  }
});

test('a tree deeper than the browser can serialize is collected without its HTML, and one just as deep with it', async () => {
  // The deepest node stands `levels` below the body, under a hidden element at the first of them: hidden, as such a tree
  // harms no one when nothing reads its HTML. Each insertion looks at the ancestors and at what it inserts, so the
  // chain is joined from halves.
  function nest([levels, below]) {
    function chain(length) {
      if (length === 1) {
        const element = document.createElement('div');
        return [element, element];
      }
      const [top, middle] = chain(length >> 1);
      const [lower, bottom] = chain(length - (length >> 1));
      middle.appendChild(lower);
      return [top, bottom];
    }
    const top = document.createElement(below === 'template' ? 'template' : 'div');
    top.hidden = true;
    const [first, last] = chain(levels - (below === 'text' ? 2 : 1));
    (below === 'template' ? top.content : top).appendChild(first);
    if (below === 'text') last.append('x');
    document.body.appendChild(top);
  }
  const DEEPEST = 16_384;
  for (const [levels, below, readsHtml] of [
    [DEEPEST, 'elements', true], [DEEPEST + 1, 'elements', false], [DEEPEST + 1, 'text', false],
    [DEEPEST + 1, 'template', false], [100_000, 'elements', false],
  ]) {
    const page = read(await collect(`${LOG_IN}<p>Shown</p>`, nest, [levels, below]));
    assert.deepEqual(
      [formsOf(page), page.html.startsWith('<body>'), page.visibleParagraphs],
      [LOG_IN_FORMS, readsHtml, readsHtml ? 1 : 0], `${levels} levels of ${below}`);
  }
});
