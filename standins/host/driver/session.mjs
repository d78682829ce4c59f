import fs from 'node:fs';
import path from 'node:path';
import { endBrowser, launchBrowser } from './browser.mjs';
import { binaries, root, samples, windowsPath } from './paths.mjs';
import { PopupRenderer } from './popup.mjs';
import { HostProgram, Service, withPatience } from './programs.mjs';
import { CONTENT_AREA } from './screen.mjs';
import { Tab } from './tab.mjs';
import { RESOURCE_PROTOCOL, Web } from './web.mjs';

const IMAGE_NAME = 'rzpw.dat';

// A page that has not loaded by then is taken for one that never will, and is left.
const LOAD_PATIENCE_MS = 20_000;
// For the page of a browser that has been ended, or of a crashed renderer, to be closed.
const CLOSE_PATIENCE_MS = 5_000;
// For a browser to close at the end of a session, however many pages it has served.
const BROWSER_CLOSE_PATIENCE_MS = 60_000;

const KEY_CODES = {
  Escape: 27, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, F1: 112,
};

// Each service's program, and the arguments that it always gets.
const SERVICE_PROGRAMS = {
  lookup: ['LookupServer', '--table', windowsPath(path.join(samples, 'lookup.json'))],
  ratings: ['RatingService'],
  help: ['HelpService'],
};

/** A page that could not be loaded, or not judged once it had; the session can go on to the next. */
export class PageFailure extends Error {
  /** 'not loaded' or 'not judged'. */
  outcome;
  /** Those that came in the visit, as `visit` gives them. */
  statuses;

  constructor(outcome, cause, statuses) {
    super(`${outcome}: ${cause.message}`, { cause });
    this.outcome = outcome;
    this.statuses = statuses;
  }
}

/** Hexpane.dll in the stand-in host, with one Chromium page, the services, and settings of its own. */
export class Session {
  /** Playwright's Page. */
  page;
  /** Whether each plug-in has started: { phishing, ratings }. */
  plugins;
  /** The services that run, by name: lookup, ratings, help. See Service in programs.mjs. */
  services = {};
  /** Every site status so far: { type, source, level, flag, id }, and the `fields` of a form protection. */
  statuses = [];
  /** What the module has asked the host to open: { url, fullReport, paneState } for reports, URLs for navigations. */
  reports = [];
  navigations = [];
  /**
   * Lines that the host has written about pages, such as one whose HTML it has left out; with the option `trace`, also
   * every line that the host has written to standard error, its traces among them, added when the session ends.
   */
  traces = [];
  /** Statuses that came after their page had been given back by `visit`, as { url, status }. No visit has them. */
  lateStatuses = [];

  #visiting; // the visit under way, or the last: { url, statuses, ended }

  #folder;
  #traceFile;
  #env;
  #web;
  #browser;
  #host;
  #tab;
  #popups;
  #context;

  /**
   * @param {object} options
   * @param {1|2|3} [options.kind] The browser kind.
   * @param {string} [options.config] A configuration image to use as rzpw.dat, in place of the samples'.
   * @param {string|null} [options.sites] The folder that hosts are served from (see Web); null for none.
   * @param {boolean} [options.pinned] Keeps a page from sending the browser elsewhere.
   * @param {boolean} [options.isolated] False runs the page-collection script in the page's own world, as a host
   *   that does not isolate it would.
   * @param {Object<string, string[]|false>} [options.services] Arguments for a service, or false to do without it.
   * @param {Array<[string, string, number]>} [options.settings] Key, name and value, set before the module loads.
   * @param {number} [options.trace] The level up to which the module traces into `traces` (2 to 5).
   */
  static async start(options = {}) {
    const session = new Session();
    try {
      await session.#start(options);
    } catch (error) {
      await session.#stop();
      throw error;
    }
    return session;
  }

  /** Null, or the open popup: { frame, box, pointer }. */
  get popup() {
    return this.#popups.popup;
  }

  /** Makes a URL give this HTML from now on, as a page or in a frame. */
  serve(url, html) {
    this.#web.setPage(url, html);
  }

  /** The URL of every request that the browser has made, as it wrote it, whether or not it was served. */
  get requests() {
    return this.#web.requests;
  }

  /** Whether the host program is still there; a session whose host has ended can do no more. */
  get isRunning() {
    return !this.#host.hasEnded;
  }

  /**
   * Loads a page and gives the statuses that came for it. It returns when the page has settled; with `settle: false`,
   * as soon as its events have been sent. It rejects with a PageFailure when the page could not be loaded or settled.
   *
   * A visit's statuses are those that come while it is under way. What comes for its page after it has returned, such
   * as a late verdict for a page given up on, is late: it goes to `lateStatuses`, and the next visit waits until the
   * module rests before it starts. A page whose renderer crashes fails once, and the next is shown in a new Chromium
   * page.
   */
  async visit(url, { html, settle = true } = {}) {
    if (html !== undefined) this.serve(url, html);
    await this.rest();
    if (this.#tab.hasCrashed) await this.#reopen(); // outside a visit
    const visit = { url, statuses: [], ended: false };
    this.#visiting = visit;
    try {
      const loading = withPatience(this.#tab.navigate(url, { paced: settle }), `${url} to load`, LOAD_PATIENCE_MS);
      await loading.catch((error) => this.#giveUp('not loaded', error, visit));
      if (settle) await this.settle().catch((error) => this.#giveUp('not judged', error, visit));
      return { url, statuses: [...visit.statuses] };
    } finally {
      visit.ended = true;
    }
  }

  /** Waits until the module has done all that it still does for the pages visited, without ending the page. */
  rest() {
    return withPatience(this.#tab.settle({ end: false }), 'the module to rest').catch(() => {});
  }

  /** Waits for ratings, scans, posts and timers. It asks the rating service one question of its own to do so. */
  settle() {
    return withPatience(this.#tab.settle(), 'the page to settle');
  }

  /** Waits until the module has handled the events that the page has raised. */
  flush() {
    return this.#tab.flush();
  }

  // What the user does. A target is a selector in the page, or a Playwright Locator, as for a frame or the popup.

  async point(target) {
    await this.#locate(target).hover();
    await this.flush();
  }

  async click(target, options) {
    await this.#locate(target).click(options);
    await this.flush();
  }

  async scroll(pixels) {
    await this.evaluate((top) => scrollBy({ top, behavior: 'instant' }), pixels);
    await this.flush();
  }

  /** An open popup gets the key first. */
  async press(key) {
    const code = KEY_CODES[key];
    const taken = code && this.popup && (await this.#tab.enqueue(() => this.#host.call('popupKey', { code })));
    if (!taken) await this.page.keyboard.press(key);
    await this.flush();
  }

  async screenshot(file, options) {
    // A popup that has just been laid out is painted a frame or two later; a picture taken before then shows it empty.
    const painted = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    await Promise.all([this.evaluate(painted), this.popup?.frame.evaluate(painted)]);
    return this.page.screenshot({ path: file, ...options });
  }

  /** Runs a function in the host's own world of the page that is shown, out of reach of the page's script. */
  evaluate(fn, ...args) {
    return this.#tab.evaluate(fn, ...args);
  }

  setSetting(key, name, value) {
    return this.#host.call('setSetting', { key, name, value });
  }

  /** What the browser helper service says about a URL. */
  setUrlFlags(url, flags) {
    return this.#host.call('setUrlFlags', { url, flags });
  }

  /** { pendingCodes, objects }: the codes of the module's pending posts and timers, and its object count. */
  state() {
    return this.#host.call('state');
  }

  async startService(name, args = []) {
    const [program, ...fixed] = SERVICE_PROGRAMS[name];
    this.services[name] = await Service.start(program, [...fixed, ...args], this.#env);
  }

  /** Ends everything. Rejects when the module leaves objects behind or the host does not end well. */
  async close() {
    let objects;
    let exitCode;
    try {
      objects = await this.#tab.enqueue(() => this.#host.call('unload'));
    } finally {
      exitCode = await this.#stop();
    }
    if (objects !== 0) throw new Error(`the module has left ${objects} objects behind`);
    if (exitCode !== 0) throw new Error(`the host has ended with ${exitCode}`);
  }

  // A page that floods its renderer keeps the browser itself too busy to answer, even after its script has been stopped,
  // so the next page is shown in a new browser; after a crash, a new Chromium page is enough.
  async #giveUp(outcome, error, visit) {
    const cause = this.#tab.hasCrashed ? new Error('the page has crashed') : error;
    const failure = new PageFailure(outcome, cause, [...visit.statuses]);
    await this.#reopen({ newBrowser: !this.#tab.hasCrashed });
    throw failure;
  }

  #onStatus(status) {
    this.statuses.push(status);
    const visit = this.#visiting;
    if (!visit) return;
    if (visit.ended) this.lateStatuses.push({ url: visit.url, status });
    else visit.statuses.push(status);
  }

  // The tab goes on in a new Chromium page; the old one is closed with its renderer, whatever that still does.
  async #reopen({ newBrowser = false } = {}) {
    const old = this.#context;
    if (newBrowser) {
      endBrowser(this.#browser);
      this.#browser = await launchBrowser();
    }
    this.page = await this.#newPage();
    await this.#tab.reopen(this.page);
    this.#popups = await PopupRenderer.attach(this.#host, this.page, this.#web, this.#tab);
    await withPatience(old.close(), 'a page to close', CLOSE_PATIENCE_MS).catch(() => {});
  }

  #locate(target) {
    return typeof target === 'string' ? this.page.locator(target) : target;
  }

  async #start({
    kind = 3, config, sites = path.join(samples, 'sites'), pinned = false, isolated = true, services = {}, settings = [],
    trace,
  }) {
    this.#makeProfile(config);
    this.#web = new Web(sites);
    if (trace) this.#traceFile = path.join(this.#folder, 'traces.txt');
    this.#host = trace
      ? new HostProgram(kind, { ...this.#env, HEXPANE_TRACE: String(trace) }, { errors: this.#traceFile })
      : new HostProgram(kind, this.#env);
    this.#host.on('status', (status) => this.#onStatus(status));
    this.#host.on('report', (report) => this.reports.push(report));
    this.#host.on('navigate', (url) => this.navigations.push(url));

    // All are awaited, so that a failure leaves nothing half started.
    const wanted = Object.keys(SERVICE_PROGRAMS).filter((name) => services[name] !== false);
    const starts = await Promise.allSettled([
      this.#openPage({ pinned, isolated }),
      ...wanted.map((name) => this.startService(name, services[name])),
    ]);
    const failed = starts.find(({ status }) => status === 'rejected');
    if (failed) throw failed.reason;

    for (const setting of settings) await this.setSetting(...setting);
    this.plugins = await this.#host.call('load', { content: CONTENT_AREA, resourceProtocol: RESOURCE_PROTOCOL });
    for (const [name, base64] of Object.entries(await this.#host.call('resources'))) {
      this.#web.setResource(name, Buffer.from(base64, 'base64'));
    }
  }

  #makeProfile(config) {
    const profiles = path.join(root, 'build/profiles');
    fs.mkdirSync(profiles, { recursive: true });
    this.#folder = fs.mkdtempSync(path.join(profiles, 'run-'));
    this.#env = {
      ...process.env,
      HEXPANE_PROFILE: path.basename(this.#folder),
      HEXPANE_VLXDataDir: windowsPath(this.#folder),
      HEXPANE_APPDATA: windowsPath(this.#folder),
    };
    if (config) this.#installWith(config);
    fs.mkdirSync(path.join(this.#folder, 'VLX'));
    fs.copyFileSync(path.join(samples, 'WGKDX.dat'), path.join(this.#folder, 'VLX/WGKDX.dat'));
  }

  // The engine falls back on the install folder's image, which is the samples'. So that a damaged image is not silently
  // replaced by that, it gets an install folder of its own.
  #installWith(config) {
    const install = path.join(this.#folder, 'install');
    fs.mkdirSync(install);
    for (const name of fs.readdirSync(binaries)) {
      if (name !== IMAGE_NAME) fs.symlinkSync(path.join(binaries, name), path.join(install, name));
    }
    fs.copyFileSync(config, path.join(this.#folder, IMAGE_NAME));
    this.#env.HEXPANE_INSTALLDIR = windowsPath(install);
  }

  async #openPage(options) {
    this.#browser = await launchBrowser();
    this.page = await this.#newPage();
    this.#tab = await Tab.attach(this.#host, this.page, { ...options, trace: (line) => this.traces.push(line) });
    this.#popups = await PopupRenderer.attach(this.#host, this.page, this.#web, this.#tab);
  }

  // Each in a browser context of its own, which Chromium gives a renderer of its own.
  async #newPage() {
    this.#context = await this.#browser.newContext({
      viewport: { width: CONTENT_AREA.width, height: CONTENT_AREA.height },
      bypassCSP: true,
      serviceWorkers: 'block',
    });
    // A request fails to be served only when its page has gone.
    await this.#context.route('**/*', (route) => this.#web.serve(route).catch(() => {}));
    return this.#context.newPage();
  }

  /**
   * A browser that has served many pages may take its time to close, or answer no more: it is then ended by its
   * processes' ids, so that a session of any number of pages closes.
   */
  async #closeBrowser() {
    if (!this.#browser) return;
    const closing = this.#browser.close();
    try {
      await withPatience(closing, 'the browser to close', BROWSER_CLOSE_PATIENCE_MS);
    } catch {
      // What the abandoned close says once its browser has gone is of no interest.
      closing.catch(() => {});
      endBrowser(this.#browser);
    }
  }

  /** Gives the host's exit code. */
  async #stop() {
    const exitCode = await this.#host?.stop();
    if (this.#traceFile && fs.existsSync(this.#traceFile)) {
      const lines = fs.readFileSync(this.#traceFile, 'utf8').split(/\r?\n/);
      if (lines.at(-1) === '') lines.pop();
      this.traces.push(...lines);
    }
    await Promise.all([this.#closeBrowser(), ...Object.values(this.services).map((service) => service.stop())]);
    if (this.#folder) fs.rmSync(this.#folder, { recursive: true, force: true });
    return exitCode;
  }
}
