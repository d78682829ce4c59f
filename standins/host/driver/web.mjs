import fs from 'node:fs';
import path from 'node:path';

export const RESOURCE_PROTOCOL = 'https://resources.hexpane.test/';

const CONTENT_TYPES = {
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

/**
 * A URL as a server sees it, or undefined for one that Node cannot read. The browser asks for some that Node refuses,
 * such as a host with an escaped blank or a "{"; no page is served there.
 */
function requested(url) {
  const parsed = URL.parse(url);
  return parsed && parsed.origin + parsed.pathname + parsed.search;
}

function pageType(body) {
  const isUtf8 = Buffer.from(body.toString('utf8')).equals(body);
  return isUtf8 ? 'text/html; charset=utf-8' : 'text/html';
}

const response = (body, name = '') => ({ body, contentType: CONTENT_TYPES[path.extname(name).toLowerCase()] ?? pageType(body) });

/** All of the web that the browser can reach. Nothing is ever fetched from a network. */
export class Web {
  /** The URL of every request that the browser has made, in order, as the browser wrote it. */
  requests = [];
  #pages = new Map();
  #resources = new Map();
  #folder;

  /** With a folder, the file of a URL is FOLDER/HOST/PATH, unless a page has been set for it. */
  constructor(folder) {
    this.#folder = folder;
  }

  setPage(url, html) {
    const key = requested(url);
    if (!key) throw new Error(`not a URL that a page can be served at: ${url}`);
    this.#pages.set(key, Buffer.from(html));
  }

  /** What any URL below the resource protocol gives that ends in this name. */
  setResource(name, bytes) {
    this.#resources.set(name.toUpperCase(), bytes);
  }

  /**
   * Playwright's handler for every request. A page decides what its requests are, so nothing that one holds may end the
   * driver: a request that cannot be answered otherwise is not found.
   */
  async serve(route) {
    let answer;
    try {
      const request = route.request();
      this.requests.push(request.url());
      answer = this.#answer(request);
    } catch {
      answer = { status: 404 };
    }
    await route.fulfill(answer);
  }

  #answer(request) {
    const found = this.#find(request.url());
    if (found) return found;
    if (!request.isNavigationRequest()) return { status: 404 };
    // An unknown frame is empty but has its URL. A page that tries to leave for an unknown one stays.
    return request.frame().parentFrame() ? response(Buffer.from('<!DOCTYPE html>')) : { status: 204 };
  }

  #find(url) {
    if (url.startsWith(RESOURCE_PROTOCOL)) {
      const name = url.slice(url.lastIndexOf('/') + 1);
      const bytes = this.#resources.get(name.toUpperCase());
      return bytes && response(bytes, name);
    }

    const key = requested(url);
    if (!key) return undefined;
    const page = this.#pages.get(key);
    if (page) return response(page);
    if (!this.#folder) return undefined;

    const { hostname, pathname } = new URL(url);
    const file = path.join(this.#folder, hostname, pathname.endsWith('/') ? `${pathname}index.html` : pathname);
    const isServed = file.startsWith(this.#folder + path.sep) && fs.existsSync(file) && fs.statSync(file).isFile();
    return isServed ? response(fs.readFileSync(file), file) : undefined;
  }
}
