// What the browser asks for, whatever it asks for, is answered and kept, and the page is judged as any other.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';

// Hosts as a page writes them, and the URL of an image there as Chromium asks for it. Node refuses the first two; the
// others it reads, as Chromium does, with characters that no real host has.
const HOSTS = [
  ['a%20b.test', 'http://a%20b.test/x.png'],
  ['xn--a.test', 'http://xn--a.test/x.png'],
  ['a"b.test', 'http://a"b.test/x.png'],
  ['a`b.test', 'http://a`b.test/x.png'],
  ['a{b.test', 'http://a{b.test/x.png'],
  ['a*b.test', 'http://a%2Ab.test/x.png'],
];

// Images, a frame and a script on those hosts. Each image says how it ended.
const PAGE = `<title>Odd hosts</title><p>Odd hosts
  ${HOSTS.map(([host]) => `<img src='//${host}/x.png' onerror='this.title = "missing"' onload='this.title = "shown"'>`).join('')}
  <iframe src='//a%20b.test/frame.html'></iframe><script src='//a%20b.test/s.js'></script>`;
const AWAY = 'http://a%20b.test/away.html';

test('requests for hosts that Node cannot read are answered as not found and kept as the browser wrote them', async () => {
  const session = await Session.start({ kind: 3, sites: null, services: { lookup: false } });
  try {
    const odd = await session.visit('http://odd.test/', { html: PAGE });
    assert.equal(engineStatuses(odd.statuses).at(-1).level, 50);
    assert.deepEqual(await session.page.$$eval('img', (images) => images.map((image) => image.title)),
      HOSTS.map(() => 'missing'));
    assert.deepEqual(session.page.frames().map((frame) => frame.url()), ['http://odd.test/', 'http://a%20b.test/frame.html']);
    // A page that tries to leave for such a host stays.
    const left = session.page.waitForResponse((response) => response.url() === AWAY);
    await session.evaluate((url) => { location = url; }, AWAY);
    assert.equal((await left).status(), 204);
    assert.equal(session.page.url(), 'http://odd.test/');

    const asked = [...HOSTS.map(([, url]) => url), 'http://a%20b.test/frame.html', 'http://a%20b.test/s.js', AWAY];
    for (const url of asked) assert.ok(session.requests.includes(url), `${url} is not among ${session.requests.join(' ')}`);

    // The next page is served and judged as ever.
    const next = await session.visit('http://prize-claims.test/', { html: '<p>Next' });
    assert.equal(engineStatuses(next.statuses).at(-1).level, 700);
    assert.ok(session.requests.includes('http://prize-claims.test/'));
  } finally {
    await session.close();
  }
});
