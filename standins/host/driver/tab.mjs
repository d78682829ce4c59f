import { EventEmitter, once } from 'node:events';
import { agent } from './agent.mjs';
import { withPatience } from './programs.mjs';
import { CONTENT_AREA } from './screen.mjs';
import { RESOURCE_PROTOCOL } from './web.mjs';
import { ContentWorld } from './world.mjs';

// The module goes on watching an annotated page for ten seconds, on timers with this code. They are not waited for.
const WATCH_CODE = 0x20000;

const isWebUrl = (url) => /^(https?|ftp):/.test(url);

// A document's URL is the browser's, and may be one that Node cannot read; such a URL is compared as it is.
function withoutCredentials(url) {
  const parsed = URL.parse(url);
  return parsed ? Object.assign(parsed, { username: '', password: '' }).href : url;
}

// Documents are numbered across the tab's Chromium pages, so that those of a page that has crashed stay apart.
let lastDocumentId = 0;

/** The number that a key has in a map, where a new key gets the next one. */
function numberIn(map, key) {
  if (!map.has(key)) map.set(key, map.size);
  return map.get(key);
}

/**
 * Turns what happens in one Chromium page into the host's browser events, in this order:
 *
 *   a document begins     BeginNavigation (at the top level), FrameNavigateComplete, the URL event
 *   a document has loaded NavigateComplete, DocumentComplete, the collected page if it was asked for, its forms
 *   a page has settled    AnalysisDone, EndPage
 *
 * and answers the host's questions about the documents.
 */
export class Tab {
  #host;
  #page;
  #world;
  #worldOptions;
  #hasCrashed = false;
  #trace;
  #changes = new EventEmitter();
  #queue = Promise.resolve();
  #failure;
  #visit = 0; // the number of the visit under way; the waits of any earlier one end
  #documents = new Map(); // the current one of each frame, by its id: { id, frame, context, pageContext, event }
  #current; // the page: { url, frameNumbers, frameIndices, loaded, ended, toldTooDeep }
  #typed = { url: 'about:blank', paced: false };
  #callbacksRun = 0;
  #isolated; // whether the page-collection script runs in the host's world

  /** `trace` takes a line that the host writes about a page. */
  static async attach(host, page, { pinned, isolated = true, trace = () => {} }) {
    const tab = new Tab(host, { resourceProtocol: RESOURCE_PROTOCOL, pinned }, isolated, trace);
    await tab.#show(page);
    return tab;
  }

  constructor(host, worldOptions, isolated, trace) {
    this.#host = host;
    this.#worldOptions = worldOptions;
    this.#isolated = isolated;
    this.#trace = trace;
    host.on('calledBack', (count) => {
      this.#callbacksRun = count;
      this.#changes.emit('change');
    });
    Object.assign(host.handlers, {
      ask: (order) => this.#ask(this.#byId(order.document), order.operation, order.arguments),
      frames: ({ document }) => this.#framesOf(this.#byId(document)),
      screenRect: ({ document, node }) => this.#screenRect(this.#byId(document), node),
    });
  }

  /** Whether Chromium's renderer of the page has crashed. Nothing more can be done in it: see `reopen`. */
  get hasCrashed() {
    return this.#hasCrashed;
  }

  /**
   * Goes on in another Chromium page, as after a crash, or in place of a page that was given up on. The documents of the
   * old page are left and the page is ended for the module, as when the page is left for another.
   */
  async reopen(page) {
    ++this.#visit;
    for (const frame of [...this.#documents.keys()]) this.#leave(frame);
    if (this.#current && !this.#current.ended) this.#send('endPage', { url: this.#current.url });
    this.#current = undefined;
    this.#world.removeAllListeners();
    await this.#show(page);
  }

  async #show(page) {
    const world = await ContentWorld.attach(page, agent, this.#worldOptions);
    world.on('notice', (frame, context, json) => this.#onNotice(frame, context, JSON.parse(json)));
    world.on('detached', (frame) => this.#leave(frame));
    page.on('crash', () => {
      if (page !== this.#page) return;
      this.#hasCrashed = true;
      this.#changes.emit('change');
    });
    this.#page = page;
    this.#world = world;
    this.#hasCrashed = false;
  }

  /**
   * Returns when the page has loaded and its events have been sent. In a paced visit each event waits for the work that
   * the one before it has caused, so that the statuses come in the same order on every run.
   */
  async navigate(url, { paced }) {
    const visit = ++this.#visit;
    this.#failure = undefined; // that of a page given up on
    const { href, hash } = new URL(url);
    // To go to a fragment of the page that is shown would not load it again.
    if (hash) await this.#page.goto('about:blank');

    const previous = this.#current;
    this.#typed = { url: href, paced };
    await this.#page.goto(href, { waitUntil: 'commit' });
    await this.#until(() => this.#current !== previous && this.#current?.loaded, `${url} to load`, visit);
    await this.#drain(visit);
  }

  /** Runs a function in the host's own world of the top document, and gives what it returns. */
  async evaluate(fn, ...args) {
    const document = this.#documents.get(this.#world.mainFrameId);
    if (!document) throw new Error('no page is shown');
    return this.#world.call(document.context, fn, ...args);
  }

  /** Has the host do something, after all that came before. */
  enqueue(step) {
    const done = this.#queue.then(step);
    this.#queue = done.catch((error) => (this.#failure ??= error));
    this.#changes.emit('change');
    return done;
  }

  /** Returns when all that the page has raised so far has been handled. */
  async flush(visit = this.#visit) {
    // Scroll events come with the next frame. A page without a body draws none, and one that is being left is done.
    const nextFrame = this.evaluate(() => !!document.body && new Promise((done) => requestAnimationFrame(done)));
    await withPatience(nextFrame.catch(() => {}), 'the page to respond');
    await this.#drain(visit);
  }

  /** Returns when neither the page nor the module has anything under way, and the page has been ended (unless not `end`). */
  async settle({ end = true } = {}) {
    const visit = this.#visit;
    for (;;) {
      await this.flush(visit);
      await this.#until(() => this.#current?.loaded ?? true, 'the page to load', visit);
      const queue = this.#queue;
      const { pendingCodes, callbacksRun } = await this.#waitForWork();
      this.#checkVisit(visit);
      if (pendingCodes.some((code) => code !== WATCH_CODE)) {
        await this.#until(() => this.#callbacksRun > callbacksRun || this.#queue !== queue, 'a timer', visit);
      } else if (this.#queue === queue) {
        if (!end || (this.#current?.ended ?? true)) return;
        this.#endPage();
      }
    }
  }

  #waitForWork() {
    return this.#host.call('waitForWork');
  }

  // A wait that has been given up on must not act for the page that comes next, and none outlives the page's renderer.
  #checkVisit(visit) {
    if (this.#hasCrashed) throw new Error('the page has crashed');
    if (visit !== this.#visit) throw new Error('another page has been visited');
  }

  async #until(condition, what, visit) {
    this.#checkVisit(visit);
    while (!condition()) {
      await withPatience(this.#host.whileAlive(once(this.#changes, 'change')), what);
      this.#checkVisit(visit);
    }
  }

  async #drain(visit) {
    for (let queue; queue !== this.#queue; this.#checkVisit(visit)) await (queue = this.#queue);
    if (this.#failure) throw this.#failure;
  }

  #send(command, args, paced = false) {
    this.enqueue(async () => {
      await this.#host.call(command, args);
      if (paced) await this.#waitForWork();
    });
  }

  #endPage() {
    const page = this.#current;
    page.ended = true;
    this.#send('analysisDone', { url: page.url }, page.paced);
    this.#send('endPage', { url: page.url });
  }

  #onNotice(frame, context, notice) {
    if (notice.what === 'navigated') {
      this.#onNavigated(frame, context, notice);
      return;
    }
    const document = this.#documents.get(frame);
    if (document?.context !== context) return;
    if (notice.what === 'loaded') this.#onLoaded(document, notice);
    else if (notice.what === 'tooDeep') this.#onTooDeep(notice);
    else this.#onPageEvent(document, notice);
  }

  #onNavigated(frame, context, { url }) {
    const isTop = frame === this.#world.mainFrameId;
    if (isTop) this.#beginPage(url);
    else this.#leave(frame);
    const page = this.#current;
    if (!page) return;

    const document = { id: ++lastDocumentId, frame, context, pageContext: this.#world.pageContextOf(frame) };
    document.event = {
      document: document.id,
      url: isTop ? page.url : url,
      topLevelUrl: page.url,
      frameNumber: numberIn(page.frameNumbers, frame),
      frameIndex: isTop || isWebUrl(url) ? numberIn(page.frameIndices, frame) : 0,
    };
    this.#documents.set(frame, document);
    this.#send('navigated', document.event, page.paced && isTop);
  }

  #beginPage(url) {
    if (this.#current && !this.#current.ended) this.#send('endPage', { url: this.#current.url });
    for (const frame of [...this.#documents.keys()]) this.#leave(frame);

    // A document does not show the user name and password of its URL.
    const isTyped = withoutCredentials(this.#typed.url) === withoutCredentials(url);
    this.#current = url === 'about:blank' ? undefined : {
      url: isTyped ? this.#typed.url : url,
      paced: this.#typed.paced,
      frameNumbers: new Map(),
      frameIndices: new Map(),
    };
  }

  #onLoaded(document, { forms }) {
    const page = this.#current;
    if (document.frame === this.#world.mainFrameId) page.loaded = true;
    this.#send('loaded', { ...document.event, forms }, page.paced);
  }

  // The agent has left out the HTML of a tree deeper than Chromium can write out. Once a page is enough to say so.
  #onTooDeep({ limit }) {
    const page = this.#current;
    if (!page || page.toldTooDeep) return;
    page.toldTooDeep = true;
    this.#trace(`${page.url}: a tree of more than ${limit} levels; its HTML is left out`);
  }

  #onPageEvent(document, { name, arguments: args, element, pointer }) {
    this.enqueue(async () => {
      const origin = await this.#screenOrigin(document.frame).catch(() => undefined);
      if (!origin) return; // the frame has gone meanwhile
      const cursor = { x: Math.round(origin.x + pointer.x), y: Math.round(origin.y + pointer.y) };
      await this.#host.call('pageEvent', { document: document.id, name, arguments: args, element, cursor });
    });
  }

  #leave(frame) {
    const document = this.#documents.get(frame);
    if (this.#documents.delete(frame)) this.#send('left', { document: document.id });
  }

  #byId(id) {
    const document = [...this.#documents.values()].find((candidate) => candidate.id === id);
    if (!document) throw new Error('the document has been left');
    return document;
  }

  async #ask(document, operation, args) {
    const { frame, context, pageContext } = document;
    try {
      switch (operation) {
        // As a browser runs an extension's content scripts: in the host's world, as scripts.
        case 'insertContentScript': {
          const [text] = args;
          await this.#world.run(context, text.replaceAll('$RESPROTOCOL$', RESOURCE_PROTOCOL).replaceAll('$RESOURCES$', ''));
          return null;
        }
        case 'runScript': {
          const [text, name] = args;
          if (!this.#isolated) {
            await this.#world.run(pageContext, text);
            return (await this.#world.call(pageContext, (key) => window[key](), name)) ?? null;
          }
          await this.#world.run(context, text);
          return await this.#askAgent(context, 'callGlobal', [name]);
        }
        // A function of the page's own, in its own world: what a script that the module inserted has defined.
        case 'callFunction': {
          const [name, values] = args;
          const call = (key, list) => window[key](...list);
          return (await this.#world.call(pageContext, call, name, values)) ?? null;
        }
        default:
          return await this.#askAgent(context, operation, args);
      }
    } catch (error) {
      if (this.#documents.get(frame) !== document) throw new Error('the document has been left');
      throw error;
    }
  }

  async #askAgent(context, operation, args) {
    const order = (name, list) => window.hexpaneAgent(name, list);
    return JSON.parse(await this.#world.call(context, order, operation, args));
  }

  #framesOf({ frame }) {
    return this.#world.childrenOf(frame).flatMap((child) => this.#documents.get(child)?.id ?? []);
  }

  async #screenOrigin(frame) {
    const parentFrame = this.#world.parentOf(frame);
    if (!parentFrame) return CONTENT_AREA;
    const parent = this.#documents.get(parentFrame);
    if (!parent) throw new Error('the document has been left');
    const inside = await this.#world.callOnOwner(frame, parent.context, function () {
      const { left, top } = this.getBoundingClientRect();
      return { x: left + this.clientLeft, y: top + this.clientTop };
    });
    const origin = await this.#screenOrigin(parentFrame);
    return { x: origin.x + inside.x, y: origin.y + inside.y };
  }

  async #screenRect(document, node) {
    const { left, top, right, bottom } = await this.#ask(document, 'rectangle', [node]);
    const { x, y } = await this.#screenOrigin(document.frame);
    const sides = { left: x + left, top: y + top, right: x + right, bottom: y + bottom };
    return Object.fromEntries(Object.entries(sides).map(([side, value]) => [side, Math.round(value)]));
  }
}
