/**
 * The host's agent in every document. It runs in the host's own world of the document (see world.mjs), before the
 * page's scripts, and shares nothing with them but the DOM. It reports through the binding hexpaneNotify, and takes
 * orders through hexpaneAgent.
 */
export function agent({ resourceProtocol, pinned }) {
  if (location.href.startsWith(resourceProtocol)) return; // a popup

  const { stringify, parse } = JSON;
  const notify = (what, details) => hexpaneNotify(stringify({ what, ...details }));

  // A form's inputs hide its members of the same name, and so do a document's forms and images.
  const read = (object, name) => Reflect.get(Object.getPrototypeOf(object), name, object);
  const invoke = (object, name, ...args) => read(object, name).apply(object, args);

  const nodes = [];
  const nodeOf = (number) => (number === undefined ? document : nodes[number]);

  // Chromium writes a tree out as HTML by recursion, and its renderer crashes on a tree about 74,700 levels deep: a page
  // can build one, and hide it, to take down whoever reads its HTML. Below a node that has more levels than this under
  // it, its HTML is given as empty.
  const MAX_SERIALIZED_DEPTH = 16_384;
  const SERIALIZED = new Set(['innerHTML', 'outerHTML']);
  let toldTooDeep = false;

  const firstChildOf = (node) => read(node, 'firstChild');
  const nextSiblingOf = (node) => read(node, 'nextSibling');
  // What a template holds lies in its content, which the HTML of the template includes.
  const contentOf = (node) => (node instanceof HTMLTemplateElement ? read(node, 'content') : null);

  /**
   * How many levels of nodes lie below a node, template contents included. It visits each node below once, without
   * recursion; `known` keeps the heights found, for the rest of one answer, so that nested nodes are not measured again.
   */
  function heightOf(root, known) {
    if (known.has(root)) return known.get(root);
    const entry = (node) => ({ node, next: firstChildOf(node), then: contentOf(node), highest: -1 });
    const open = [entry(root)];
    for (;;) {
      const top = open.at(-1);
      if (!top.next && top.then) [top.next, top.then] = [firstChildOf(top.then), null];
      const child = top.next;
      if (child) {
        top.next = nextSiblingOf(child);
        if (known.has(child)) top.highest = Math.max(top.highest, known.get(child));
        else open.push(entry(child));
        continue;
      }
      open.pop();
      const height = top.highest + 1;
      known.set(top.node, height);
      if (open.length === 0) return height;
      open.at(-1).highest = Math.max(open.at(-1).highest, height);
    }
  }

  // A property of a node, where the HTML of a tree too deep to be written out is empty.
  function textOf(node, name, known = new Map()) {
    if (!SERIALIZED.has(name) || heightOf(node, known) <= MAX_SERIALIZED_DEPTH) return read(node, name);
    if (!toldTooDeep) {
      toldTooDeep = true;
      notify('tooDeep', { limit: MAX_SERIALIZED_DEPTH });
    }
    return '';
  }

  // The texts that are likely to be read go with the snapshot; to send all would repeat the page at every depth.
  const SENT_TEXTS = {
    A: 'innerText', AREA: 'innerText', BUTTON: 'innerText', OBJECT: 'innerHTML', P: 'innerHTML', SCRIPT: 'innerHTML',
  };

  function snapshot(node, known) {
    if (!node) return null;
    const number = nodes.push(node) - 1;
    if (node instanceof Comment) {
      const html = `<!--${node.data}-->`;
      return { node: number, tag: '!', innerHTML: html, outerHTML: html, innerText: '' };
    }

    const tag = read(node, 'tagName');
    const attributes = Object.fromEntries([...read(node, 'attributes')].map(({ name, value }) => [name, value]));
    const { width, height } = invoke(node, 'getBoundingClientRect');
    const taken = { node: number, tag, attributes, width: Math.floor(width), height: Math.floor(height) };
    if (Object.hasOwn(SENT_TEXTS, tag)) taken[SENT_TEXTS[tag]] = textOf(node, SENT_TEXTS[tag], known);
    return taken;
  }
  const snapshots = (list) => {
    const known = new Map();
    return [...list].map((node) => snapshot(node, known));
  };

  function* elementsAndComments() {
    const walker = invoke(document, 'createTreeWalker', document, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_COMMENT);
    while (walker.nextNode()) yield walker.currentNode;
  }

  // The first that fits gives a field its index. A field that fits none is of no interest to the host.
  const FIELD_INDICES = [
    [3, /passw|passcode|pwd/], [4, /card|cc-?num/], [2, /e-?mail/], [5, /\btel\b|phone/], [6, /address|street|postcode/],
    [7, /user|login|customer/], [1, /name/],
  ];

  function fieldIndices(form) {
    return [...read(form, 'elements')]
      .filter((field) => field.matches('input, select, textarea') && !/^(hidden|submit|button|reset)$/.test(field.type))
      .map((field) => [field.type, field.name, field.id, field.autocomplete].join(' ').toLowerCase())
      .map((words) => FIELD_INDICES.find(([, pattern]) => pattern.test(words))?.[0])
      .filter(Boolean);
  }

  function insertScript(text, id) {
    const script = invoke(document, 'createElement', 'script');
    if (id) script.id = id;
    script.text = text;
    invoke(read(document, 'head') ?? read(document, 'documentElement'), 'appendChild', script);
    return script;
  }

  let pointer = { x: 0, y: 0 };
  for (const type of ['mousemove', 'mouseover']) {
    addEventListener(type, (event) => (pointer = { x: event.clientX, y: event.clientY }), true);
  }

  function forwardEvent({ type, target, detail }) {
    const element = target instanceof Element ? snapshot(target, new Map()) : null;
    notify('event', { name: type, arguments: Array.isArray(detail) ? detail : [], element, pointer });
  }

  const operations = {
    all: () => snapshots(elementsAndComments()),
    byTagName: (name, number) => snapshots(invoke(nodeOf(number), 'getElementsByTagName', name)),
    byId: (id) => snapshot(invoke(document, 'getElementById', id), new Map()),
    collection: (name) => snapshots(read(document, name)),
    element: (name) => snapshot(read(document, name), new Map()),
    property: (name, number) => textOf(nodeOf(number), name),
    rectangle: (number) => invoke(nodeOf(number), 'getBoundingClientRect').toJSON(),
    pageText: () => read(read(document, 'body') ?? read(document, 'documentElement'), 'innerText'),
    listen: (name) => addEventListener(name, forwardEvent, true),
    message: (json) => window.wg_onMessage(parse(json)),
    // Into the page's own world, as a host that reads the DOM natively inserts it.
    insertScript: (text, id) => void insertScript(text, id),
    // Of a script that has run in this world.
    callGlobal: (name) => window[name](),
  };

  Object.defineProperty(window, 'hexpaneAgent', {
    configurable: true,
    // The answer goes as JSON text, which keeps half a surrogate pair as an escape.
    async value(operation, args) {
      return stringify((await operations[operation](...args)) ?? null);
    },
  });

  notify('navigated', { url: location.href });

  if (pinned && window === top) {
    navigation.addEventListener('navigate', (event) => event.destination.sameDocument || event.preventDefault());
  }

  let reported = false;
  function reportLoad() {
    if (reported) return;
    reported = true;
    notify('loaded', { forms: [...read(document, 'forms')].map(fieldIndices) });
  }

  // A document whose loading is stopped becomes complete without a load event. One that is rewritten loads again.
  function onReadyStateChange() {
    if (read(document, 'readyState') === 'complete') setTimeout(reportLoad);
    else reported = false;
  }

  // document.open() takes listeners away but leaves observers, so they are added again after every change.
  function listenForLoad() {
    addEventListener('load', reportLoad);
    addEventListener('readystatechange', onReadyStateChange, true);
  }
  new MutationObserver(listenForLoad).observe(document, { childList: true });
  listenForLoad();
}
