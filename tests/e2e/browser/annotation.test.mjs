import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { windowsPath } from '../../../standins/host/driver/paths.mjs';
import { CONTENT_AREA } from '../../../standins/host/driver/screen.mjs';
import { annotatedResults } from '../../../standins/host/driver/search.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';

const rummagle = (page, host = 'www') => `https://${host}.rummagle.example/${page}.html?q=boots`;
const PLAIN_PAGE = 'https://www.dunnowick-allotments.example/join.html';
const LATE_RATINGS = windowsPath(fileURLToPath(new URL('late-ratings.json', import.meta.url)));
const services = { lookup: false };

const IMAGES = {
  'www.trail-notes.example': 'wg_safeannotation.png',
  'www.screevale-outfitters.example': 'wg_tolvarcertified.png',
  'www.cobblewisp.example': 'wg_safeannotation.png',
  'coupon-storm.example': 'wg_webnuisanceannotation.png',
  'www.pennyclomp.example': 'wg_unsafeshopannotation.png',
  'slow-parcels.example': 'wg_unsafeshopannotation.png',
  'free-map-downloads.example': 'wg_unsafeannotation.png',
  'replica-gear.example': 'wg_unsafeannotation.png',
  'new-walkers-blog.example': 'wg_unknownannotation.png',
};
const THREE_HOSTS = ['www.trail-notes.example', 'coupon-storm.example', 'free-map-downloads.example'];

async function assertImages(frame, hosts = Object.keys(IMAGES)) {
  const found = (await annotatedResults(frame)).map(({ host, file }) => [host, file]);
  assert.deepEqual(found, hosts.map((host) => [host, IMAGES[host]]));
}

/** What the user can read in the open pane, between its header and its links. */
async function paneText(session) {
  assert.ok(session.popup, 'no pane is open');
  const text = await session.popup.frame.locator('body').innerText();
  return text.replace(/\s+/g, ' ').replace(/^Hexpane Site rating \S | Full report Report site Help$/g, '');
}

async function assertPaneTouches(session, image, pointer) {
  const { box } = session.popup;
  const { x, y, width, height } = await image.boundingBox();
  const gapAcross = Math.max(box.x - (x + width), x - (box.x + box.width));
  const gapDown = Math.max(box.y - (y + height), y - (box.y + box.height));
  assert.ok(Math.abs(Math.max(gapAcross, gapDown)) <= 2, `${JSON.stringify(box)} is not next to ${x}, ${y}`);
  assert.ok(box.x >= 0 && box.x + box.width <= CONTENT_AREA.width && box.y + box.height <= CONTENT_AREA.height);
  if (pointer) assert.equal(session.popup.pointer, pointer);
}

for (const kind of [1, 2, 3]) {
  describe(`search annotation in browser kind ${kind}`, () => {
    let session;
    const image = (index) => session.page.locator(`#wgresult_${index}`);
    const inPane = (selector) => session.popup.frame.locator(selector);

    async function openPane(index) {
      if (session.popup) await session.click(inPane('#Close'));
      await session.page.mouse.move(0, 0);
      await session.point(image(index));
      assert.ok(session.popup, 'the pane has not opened');
    }

    before(async () => (session = await Session.start({ kind, services })));
    after(() => session?.close());

    it('marks each result with its rating, and its pane tells why', async () => {
      await session.visit(rummagle('search'));
      await assertImages(session.page);

      const threats = (computer, identity, annoy) => `Computer threats ${computer} Identity threats ${identity} Annoyances ${annoy}`;
      const panes = {
        0: `Safe trail-notes.example ${threats(0, 0, 0)}`,
        1: `screevale-outfitters.example ${threats(0, 0, 0)} Shopping risks 0 Shopping Verified business Secure payment ` +
          'Purchase protection This shop is certified, and is checked regularly.',
        2: `Safe cobblewisp.example ${threats(0, 0, 0)} Shopping risks 0 Shopping Verified business Secure payment ` +
          'Official shop of: Gritwhin & Sleet & Tarnstrider Authorised reseller of: Peatwhistle ' +
          'Reported by: Ambleknott Bootmakers',
        3: `Use caution coupon-storm.example ${threats(0, 0, 5)}`,
        6: `Unsafe free-map-downloads.example ${threats(12, 3, 1)}`,
        7: `Unsafe replica-gear.example ${threats(2, 6, 0)} Shopping risks 2 Shopping Customers have complained ` +
          'Orders may never arrive Reported by: Tarnstrider',
        8: 'Not rated new-walkers-blog.example This site has not been tested yet. Take care before you enter personal ' +
          'details or download files.',
      };
      for (const [index, text] of Object.entries(panes)) {
        await openPane(index);
        assert.equal(await paneText(session), text);
        await assertPaneTouches(session, image(index), index === '3' ? 'Left' : undefined);
      }
    });

    it('opens the pane to the left on a page that reads from the right', async () => {
      await session.visit(rummagle('search', 'ar'));
      await assertImages(session.page);
      await openPane(3);
      await assertPaneTouches(session, image(3), 'Right');
    });

    it('marks results that appear late', async () => {
      await session.visit(rummagle('instant'));
      await assertImages(session.page, THREE_HOSTS);
    });

    it(kind === 3 ? 'leaves sub-frames alone' : 'marks the results of a sub-frame', async () => {
      await session.visit(rummagle('framed'));
      const [frame] = session.page.mainFrame().childFrames();
      await assertImages(frame, kind === 3 ? [] : THREE_HOSTS);
      if (kind === 3) return;

      await session.point(frame.locator('#wgresult_1'));
      assert.match(await paneText(session), /^Use caution coupon-storm/);
      await assertPaneTouches(session, frame.locator('#wgresult_1'));
    });

    it('asks for the full report on a left click, and closes the pane on a right click or a scroll', async () => {
      await session.visit(rummagle('search'));
      const report = { url: 'http://coupon-storm.example/boots', fullReport: true, paneState: 0 };
      await session.click(image(3));
      await session.click(inPane('#FullReport'));
      assert.deepEqual(session.reports, [report, report]);

      await openPane(3);
      await session.click(image(3), { button: 'right' });
      assert.equal(session.popup, null);

      await openPane(3);
      await session.scroll(40);
      assert.equal(session.popup, null);
      assert.equal(session.reports.length, 2);
    });

    it("takes no click from the page's own script, nor from a page that it puts in the pane's place", async () => {
      session.serve('https://fake-pane.test/', "<script>hexpanePopupClick('FullReport').then(() => (document.title = 'sent'))</script>");
      await session.visit(rummagle('search'));
      await openPane(3);
      const reports = session.reports.length;
      await session.page.evaluate(() => window.hexpanePopupClick('FullReport'));
      await session.page.evaluate(() => {
        document.querySelector('hexpane-popup').shadowRoot.querySelector('iframe').src = 'https://fake-pane.test/';
      });
      await session.popup.frame.waitForFunction(() => document.title === 'sent');
      await session.flush();
      assert.equal(session.reports.length, reports);
    });

    it('gets the help for F1 and for the link from the help service', async () => {
      await session.visit(rummagle('search'));
      await openPane(0);
      await session.press('F1');
      assert.equal(session.popup, null);
      await openPane(6);
      await session.click(inPane('#Help'));
      assert.equal(session.popup, null);

      const topics = ['Toolbar_OK', 'Ovex_Identity_Protection_unsafe_site_LB'];
      assert.deepEqual(session.navigations, topics.map((topic) => `https://help.example/topics/${topic}`));
    });
  });

  describe(`a fresh module in browser kind ${kind}`, () => {
    async function withSession(options, body) {
      const session = await Session.start({ kind, services, ...options });
      try {
        await body(session);
      } finally {
        await session.close();
      }
    }

    it('marks nothing while the markup setting is off', () =>
      withSession({ settings: [['Dynamic\\VLX\\Settings\\Wayguard\\Markup', 'Enabled', 0]] }, async (session) => {
        await session.visit(rummagle('search'));
        assert.equal(await session.page.locator('img, #vxQuilloScripts').count(), 0);
      }));

    it('keeps nothing of a page that is left while its ratings are under way', () =>
      withSession({ services: { ...services, ratings: ['--log', LATE_RATINGS] } }, async (session) => {
        // A first search loads the search settings, which stay.
        await session.visit(rummagle('search'));
        await session.visit(PLAIN_PAGE);
        const earlier = await session.state();

        const html = '<h3><a href="http://late.test/">One</a></h3><h3><a href="http://other.test/">Two</a></h3>';
        await session.visit(rummagle('search'), { html, settle: false });
        await session.services.ratings.waitForLine(/^2 .*late\.test/);
        assert.equal(await session.page.locator('img').count(), 0);
        // The next page's own request lets the ratings go.
        await session.visit(PLAIN_PAGE);

        const { pendingCodes, objects } = await session.state();
        assert.deepEqual({ pendingCodes, objects }, { pendingCodes: [], objects: earlier.objects });
        assert.equal(await session.page.locator('img[id^=wgresult]').count(), 0);
      }));
  });
}
