// Usage: node bench/collect-pages.mjs OUT [PAGES]
// Prepares the input of the page benchmarks. For each HTML file in the folder PAGES, or for pages made up here, it
// leaves in OUT what the collection script returns (NAME.collected, UTF-16) and the seconds that Chromium's DOMParser
// takes for the same HTML (NAME.seconds).
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser } from '../standins/host/driver/browser.mjs';
import { root } from '../standins/host/driver/paths.mjs';

const PAGE_URL = 'http://www.bench.example/articles/page.html'; // as in PageAnalysis.cpp
const PARSER_ROUNDS = 15;

/** An article in the proportions that are common on the web: a fifth of it is text. */
function makeUpPage(sections) {
  let seed = sections;
  const random = (bound) => (seed = (seed * 48271) % 2147483647) % bound;
  const many = (count, make, between = '') => Array.from({ length: count }, make).join(between);
  const word = () => many(2 + random(8), () => String.fromCharCode(97 + random(26)));
  const words = (count) => many(count, word, ' ');
  const link = () => `<a class="link ${word()}" title="${words(3)}"
    href="${random(3) ? '' : `https://${word()}.test`}/${word()}/${word()}.html">${words(2)}</a>`;
  const section = () => `<div class="section ${word()}" id="${word()}"><h2>${words(4)}</h2>
    ${many(3, () => `<p>${words(20)}, ${link()} <span class="${word()}">${words(10)}</span>.</p>`)}
    <img src="${random(2) ? '' : 'https://images.test'}/media/${word()}.png" width="320" height="200" alt="${words(3)}">
    <ul class="menu">${many(10, () => `<li class="item ${word()}" data-id="${random(1e6)}">${link()}</li>\n`)}</ul></div>`;

  return `<!DOCTYPE html><title>${words(5)}</title>${many(5, () => `<script src="/js/${word()}.js"></script>`)}
    <form action="/search"><label>Search <input name="q"></label><button>Go</button></form>${many(sections, section)}
    <script>${many(sections * 5, () => `var ${word()}_ = "${words(3)}";\n`)}</script><p>© 2020 ${words(2)}</p>`;
}

function findPages(folder) {
  if (!folder)
    return [8, 20, 50, 100, 300].map((sections) => [`article-${sections}`, makeUpPage(sections)]);
  return readdirSync(folder).filter((name) => /\.html?$/i.test(name))
    .map((name) => [name, readFileSync(path.join(folder, name), 'utf8')]);
}

// Runs in the page. The best round counts, as it does for the engine.
function timeParser([html, rounds]) {
  let best = Infinity;
  for (let round = 0; round < rounds; round++) {
    const start = performance.now();
    new DOMParser().parseFromString(html, 'text/html');
    best = Math.min(best, performance.now() - start);
  }
  return best / 1000;
}

// The scripts of a collected page do not run. The parser is timed in an isolated page, which has the finer clock.
const NO_SCRIPTS = { 'content-security-policy': "script-src 'none'" };
const ISOLATED = { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' };

async function open(browser, url, body, policies) {
  const tab = await browser.newPage();
  const headers = { 'content-type': 'text/html; charset=utf-8', ...policies };
  await tab.route('**/*', (route) => (route.request().url() === url ? route.fulfill({ headers, body }) : route.abort()));
  await tab.goto(url);
  return tab;
}

const [out, folder] = process.argv.slice(2);
const pages = findPages(folder);
if (pages.length === 0) {
  console.error(`bench: no HTML files in ${folder}`);
  process.exit(1);
}
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

const script = readFileSync(path.join(root, 'src/phishing/page/ZPEX_CHROME.JS'), 'utf8');
const browser = await launchBrowser();
try {
  for (const [name, html] of pages) {
    const tab = await open(browser, PAGE_URL, html, NO_SCRIPTS);
    // The clock stands still, or a busy machine would make the script stop early and the string shorter.
    const collected = await tab.evaluate(`(() => { const Date = { now: () => 0 }; ${script}; return zpexGetDOM(); })()`);
    writeFileSync(path.join(out, `${name}.collected`), collected, 'utf16le');
    await tab.close();

    const blank = await open(browser, 'https://blank.example/', '', ISOLATED);
    writeFileSync(path.join(out, `${name}.seconds`), String(await blank.evaluate(timeParser, [html, PARSER_ROUNDS])));
    await blank.close();
  }
} finally {
  await browser.close();
}
