// scripts/run, as a user calls it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { binaries, root, samples, windowsPath } from '../../../standins/host/driver/paths.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexpane-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true }));
fs.writeFileSync(path.join(folder, 'plain page.html'), '<title>Plain</title><p>Nothing to see');

const run = (...args) => spawnSync(path.join(root, 'scripts/run'), args, { cwd: folder, encoding: 'utf8' });

function runJson(...args) {
  const { status, stdout, stderr } = run('--json', ...args);
  assert.equal(status, 0, stderr);
  return stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
}

const finalLevel = (page) => engineStatuses(page.statuses).at(-1).level;

test('without arguments it prints a table of the samples', () => {
  const { status, stdout, stderr } = run();
  assert.equal(status, 0, stderr);
  assert.match(stdout, /^Page +Verdict +Level +Rating +Forms$/m);
  assert.match(stdout, /northmoorbank\.test\/login\.html +trusted site +50 +certified, good business +protected$/m);
  assert.match(stdout, /verify\.html +known phishing +700 +unsafe +at risk$/m);
  assert.match(stdout, /join\.html +not phishing +50 +safe +-$/m);
});

test('--site visits the given pages only, in order, and --json prints all their statuses', () => {
  fs.writeFileSync(path.join(folder, 'leaving.html'), '<p>Bye<script>location = "http://prize-claims.test/index.html"</script>');
  const urls = ['http://PRIZE-claims.test', 'https://a.test/x?y#z', 'https://a.test/x?y#other'];
  const pages = runJson(
    '--kind', '1', ...urls.flatMap((url) => ['--site', url, 'plain page.html']), '--site', 'http://b.test/', 'leaving.html');

  assert.deepEqual(pages.map(({ url }) => url), [...urls, 'http://b.test/']);
  assert.deepEqual(pages.map(finalLevel), [700, 50, 50, 50]);
  assert.equal(JSON.stringify(pages[1].statuses[0]), '{"type":1,"source":1,"level":50,"flag":0,"id":2}');
  assert.deepEqual(pages[2].statuses, pages[1].statuses);
});

test('--config takes the place of the sample configuration', () => {
  const description = fs.readFileSync(path.join(samples, 'configuration.json'), 'utf8');
  const [json, image] = ['other.json', 'other.dat'].map((name) => path.join(folder, name));
  fs.writeFileSync(json, description.replace('"prize-claims.test"', '"a.test"'));
  const publisher = path.join(binaries, 'ConfigPublisher.exe');
  assert.equal(spawnSync('wine', [publisher, windowsPath(json), '--file', windowsPath(image)]).status, 0);

  const sites = ['http://a.test/', 'http://prize-claims.test/'].flatMap((url) => ['--site', url, 'plain page.html']);
  assert.deepEqual(runJson('--config', 'other.dat', ...sites).map(finalLevel), [700, 50]);

  // A damaged one is refused: no page is judged, the block-listed one included, and the user is told why.
  fs.truncateSync(image, 10);
  const { status, stdout, stderr } = run('--config', 'other.dat', ...sites);
  assert.equal(status, 0, stderr);
  for (const url of ['http://a.test/', 'http://prize-claims.test/']) {
    assert.match(stdout, new RegExp(`^${url.replaceAll('.', '\\.')} +not judged +50 `, 'm'));
  }
  assert.equal(stderr.match(/^run: the configuration was refused: .*rzpw\.dat.*$/gm)?.length, 1, stderr);
});

test('a mistake gives one line and a failure', () => {
  const mistakes = [
    [['--kind', '4'], /--kind takes/],
    [['--kind'], /--kind takes/],
    [['--config', 'absent.dat'], /absent\.dat/],
    [['--site', 'http://a.test/'], /--site takes/],
    [['--site', 'http://a.test/', 'absent.html'], /absent\.html/],
    [['--site', 'a.test', 'plain page.html'], /not an http or https URL/],
    [['--fast'], /unknown argument --fast/],
  ];
  for (const [args, message] of mistakes) {
    const { status, stdout, stderr } = run(...args);
    assert.notEqual(status, 0);
    assert.equal(stdout, '');
    assert.match(stderr, message);
    assert.equal(stderr.trimEnd().split('\n').length, 1);
  }
});

test('a page that cannot be judged gets its line, and the run goes on', () => {
  const imitation = fs.readFileSync(path.join(samples, 'sites/northmoorbank.secure-signin.example/account/verify.html'), 'utf8');
  const plain = '<p>Plain';
  // URL, HTML, and the final level or why there is none.
  const pages = [
    ['http://plain.test/', plain, 50],
    ['http://no-json.test/', imitation.replace('<head>', "<head><script>JSON.stringify = () => '{}'</script>"), 600],
    // A frame that is written to and never closed keeps its page from loading.
    ['http://endless.test/', '<p>Partly<iframe id="f"></iframe><script>f.contentDocument.open(); f.contentDocument.write("<p>")</script>',
      'not loaded'],
    // Each sends the browser to the other, which the run does not let it do.
    ['http://loop-a.test/', '<p>A<script>location = "http://loop-b.test/"</script>', 50],
    ['http://loop-b.test/', '<meta http-equiv="refresh" content="0; url=http://loop-a.test/"><p>B', 50],
    ['http://busy.test/', '<p>Busy<script>for (;;) {}</script>', 'not loaded'],
    ['http://plain.test/again', plain, 50],
  ];
  const sites = pages.flatMap(([url, html], index) => {
    const file = `page ${index}.html`;
    fs.writeFileSync(path.join(folder, file), html);
    return ['--site', url, file];
  });
  const judged = runJson(...sites);
  assert.deepEqual(judged.map(({ url }) => url), pages.map(([url]) => url));
  assert.deepEqual(judged.map((page) => page.failure ?? finalLevel(page)), pages.map(([, , outcome]) => outcome));
});

test('a page that asks for hosts that Node cannot read is judged, and so is the page after it', () => {
  const odd = ['a%20b', 'xn--a', 'a"b', 'a`b', 'a{b', 'a*b'].map((host) => `<img src='//${host}.test/x.png'>`).join('');
  fs.writeFileSync(path.join(folder, 'odd hosts.html'), `<p>Odd${odd}<iframe src='//a%20b.test/'></iframe>`);
  fs.writeFileSync(path.join(folder, 'leaving oddly.html'), '<p>Away<script>location = "http://a%20b.test/"</script>');
  const pages = [['http://odd.test/', 'odd hosts.html'], ['http://away.test/', 'leaving oddly.html'],
    ['http://prize-claims.test/', 'plain page.html']];
  const judged = runJson(...pages.flatMap(([url, file]) => ['--site', url, file]));
  assert.deepEqual(judged.map((page) => [page.url, page.failure ?? finalLevel(page)]),
    [['http://odd.test/', 50], ['http://away.test/', 50], ['http://prize-claims.test/', 700]]);
});

test('a page that crashes its renderer or floods it fails alone, and every other page has its own verdict', () => {
  const imitation = fs.readFileSync(path.join(samples, 'sites/northmoorbank.secure-signin.example/account/verify.html'), 'utf8');
  const nested = (hidden) => `<p>Deep<div ${hidden} id="d"></div>
    <script>let node = d; for (let i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'))</script>`;
  // Once the page has loaded, so that its walk and its verdict are under way meanwhile.
  const flooding = imitation.replace('</body>', `<script>addEventListener('load', () => setTimeout(() => {
    for (let i = 0; ; ++i) history.pushState(null, '', '?' + i) }))</script></body>`);
  fs.writeFileSync(path.join(folder, 'imitation.html'), imitation);
  fs.writeFileSync(path.join(folder, 'flooding.html'), flooding);
  // Laid out, a tree that deep crashes the renderer by itself. Hidden, it would crash only a reader of its HTML.
  fs.writeFileSync(path.join(folder, 'crashing.html'), nested(''));
  fs.writeFileSync(path.join(folder, 'deep.html'), nested('hidden'));

  for (const kind of [1, 2, 3]) {
    // URL, file, and the final level, or null for a page that fails.
    const pages = [
      ['http://plain.test/', 'plain page.html', 50],
      ['http://crashing.test/', 'crashing.html', null],
      ['http://imitation.test/', 'imitation.html', 600],
      ['http://flooding.test/', 'flooding.html', null],
      ['http://plain.test/after', 'plain page.html', 50],
      ['http://deep.test/', 'deep.html', 50],
      ['http://imitation.test/again', 'imitation.html', 600],
      ['http://plain.test/last', 'plain page.html', 50],
    ];
    const { status, stdout, stderr } = run('--json', '--kind', String(kind), ...pages.flatMap(([url, file]) => ['--site', url, file]));
    assert.equal(status, 0, stderr);
    const judged = stdout.trimEnd().split('\n').map((line) => JSON.parse(line));
    assert.deepEqual(judged.map(({ url }) => url), pages.map(([url]) => url));
    assert.deepEqual(judged.map((page) => (page.failure ? null : finalLevel(page))), pages.map(([, , level]) => level), `kind ${kind}`);
    // The crash is told once, for its own page.
    const crash = /^run: http:\/\/crashing\.test\/ not (loaded|judged): the page has crashed$/m;
    assert.match(stderr, crash);
    assert.doesNotMatch(stderr.replace(crash, ''), /has crashed/, stderr);
    // Kind 3 has the page's own collector leave the HTML out; only the host's own reading of kinds 1 and 2 says so.
    if (kind !== 3) assert.match(stderr, /^run: http:\/\/deep\.test\/: a tree of more than 16384 levels; its HTML is left out$/m);
  }
});
