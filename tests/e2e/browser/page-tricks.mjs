// What a page's own script can do to the objects of its world before anything of ours runs there. Each `script` runs
// in the page before the page's other scripts. None of them keeps a log-in form from being seen by the user.
const fail = '() => { throw new Error("trick"); }';
const throwingGetter = (prototype, name) =>
  `Object.defineProperty(${prototype}.prototype, '${name}', { get: ${fail}, configurable: true });`;
const throwingMethod = (owner, name) => `${owner}.${name} = ${fail};`;

export const pageTricks = [
  // Constructors shadowed by declarations and assignments
  { name: 'Node declared as a function', script: 'function Node(v) {}' },
  { name: 'Element declared as a variable', script: 'var Element = function () {};' },
  { name: 'HTMLFormElement made undefined', script: 'window.HTMLFormElement = undefined;' },
  { name: 'the DOM constructors replaced', script:
    'var Document = null, HTMLElement = 0, HTMLInputElement = {}, HTMLCollection = 1, HTMLScriptElement = "";' },
  { name: 'Object, Array and String replaced', script: 'window.Object = window.Array = window.String = undefined;' },
  { name: 'Reflect, JSON, Math and Date removed', script:
    'delete window.Reflect; window.JSON = window.Math = undefined; window.Date = function () {};' },

  // Built-ins replaced or made to throw
  { name: 'Object.getOwnPropertyDescriptor replaced', script: throwingMethod('Object', 'getOwnPropertyDescriptor') },
  { name: 'Object.getPrototypeOf lies', script: 'Object.getPrototypeOf = () => null;' },
  { name: 'Reflect.apply and Reflect.get replaced', script:
    `${throwingMethod('Reflect', 'apply')} ${throwingMethod('Reflect', 'get')}` },
  { name: 'call, apply and bind replaced', script:
    `${throwingMethod('Function.prototype', 'call')} ${throwingMethod('Function.prototype', 'apply')}
     ${throwingMethod('Function.prototype', 'bind')}` },
  { name: 'Array.prototype.push does nothing', script: 'Array.prototype.push = function () { return 0; };' },
  { name: 'array methods replaced', script: ['join', 'slice', 'forEach', 'map', 'indexOf', 'concat']
    .map((name) => throwingMethod('Array.prototype', name)).join(' ') },
  { name: 'Symbol.iterator replaced', script: `Array.prototype[Symbol.iterator] = ${fail};
     HTMLCollection.prototype[Symbol.iterator] = function* () {};
     String.prototype[Symbol.iterator] = ${fail}; Map.prototype.set = ${fail};` },
  { name: 'string methods replaced', script: ['toLowerCase', 'toUpperCase', 'split', 'indexOf', 'slice', 'substring']
    .map((name) => throwingMethod('String.prototype', name)).join(' ') },
  { name: 'string methods lie', script: 'String.prototype.toUpperCase = String.prototype.toLowerCase = () => "x";' },
  { name: 'toString and valueOf throw', script:
    `Object.prototype.toString = Object.prototype.valueOf = ${fail}; String.prototype.toString = ${fail};` },
  { name: 'JSON.stringify replaced', script: `JSON.stringify = ${fail};` },
  { name: 'Math and Date members replaced', script:
    `Math.min = Math.max = () => 0; Math.floor = () => NaN; Date.now = ${fail}; Date.prototype.getTime = ${fail};` },
  { name: 'parseInt and RegExp replaced', script:
    `window.parseInt = ${fail}; RegExp.prototype.test = RegExp.prototype.exec = ${fail};` },
  { name: 'Object.prototype and Array.prototype frozen', script: 'Object.freeze(Object.prototype); Object.freeze(Array.prototype);' },
  { name: 'setters on Object.prototype and Array.prototype', script:
    `for (const name of ['count', 'items', 'text', 'Parse', 'collector', 'node', 'below', '0', '1', 'get', 'value'])
       Object.defineProperty(name < 'a' ? Array.prototype : Object.prototype, name, { set: ${fail}, configurable: true });` },

  // The DOM's own getters and methods replaced or made to throw
  { name: 'the tagName getter throws', script: throwingGetter('Element', 'tagName') },
  { name: 'the tagName getter gives no string', script:
    `Object.defineProperty(Element.prototype, 'tagName', { get: () => ({ toString: ${fail} }) });` },
  { name: 'Node getters throw', script: ['nodeType', 'firstChild', 'nextSibling', 'nodeValue']
    .map((name) => throwingGetter('Node', name)).join(' ') },
  { name: 'nodeType lies', script: "Object.defineProperty(Node.prototype, 'nodeType', { get: () => 3 });" },
  { name: 'Element members throw', script:
    `${throwingGetter('Element', 'innerHTML')} ${throwingGetter('Element', 'outerHTML')}
     Element.prototype.getAttribute = Element.prototype.getBoundingClientRect = ${fail};` },
  { name: 'innerText throws', script: throwingGetter('HTMLElement', 'innerText') },
  { name: 'the elements of forms throw', script: throwingGetter('HTMLFormElement', 'elements') },
  { name: 'getters of inputs throw', script: ['type', 'name', 'value']
    .map((name) => throwingGetter('HTMLInputElement', name)).join(' ') },
  { name: 'the length of collections throws', script: throwingGetter('HTMLCollection', 'length') },
  { name: 'getters of the document throw', script: ['forms', 'body', 'title', 'scripts', 'URL', 'referrer']
    .map((name) => throwingGetter('Document', name)).join(' ') },
  { name: 'methods of the document throw', script:
    `Document.prototype.createElement = Document.prototype.getElementsByTagName = ${fail};` },
  { name: 'a document property answered by a Proxy', script:
    `const trap = new Proxy({}, { get: ${fail}, has: ${fail}, getPrototypeOf: ${fail} });
     for (const name of ['forms', 'body', 'scripts', 'firstChild'])
       Object.defineProperty(document, name, { get: () => trap });` },
  { name: 'the document given another prototype', script:
    `Object.setPrototypeOf(document, new Proxy(Object.getPrototypeOf(document), { get: ${fail} }));` },
  { name: 'a prototype chain deeper than the document\'s own, under a document whose forms are none', script:
    `let prototype = Object.getPrototypeOf(document);
     for (let i = 0; i < 100; i++) prototype = Object.create(prototype);
     Object.setPrototypeOf(document, prototype);
     Object.defineProperty(document, 'forms', { get: () => [] });` },
  { name: 'a prototype chain that comes round in a circle', script:
    `const circle = new Proxy({}, { getPrototypeOf: () => circle });
     Object.setPrototypeOf(HTMLDivElement.prototype, circle);` },

  // The clock and the size of what the page gives
  { name: 'a clock that races', script:
    'let time = 0; Date.now = () => (time += 5000); performance.now = () => (time += 5000);' },
  { name: 'a clock that stands still, and a first child that leads back to itself', script:
    `Date.now = performance.now = () => 0;
     const loop = document.createTextNode('');
     const { get: nextSibling } = Object.getOwnPropertyDescriptor(Node.prototype, 'nextSibling');
     Object.defineProperty(Node.prototype, 'firstChild', { get: () => loop });
     Object.defineProperty(Node.prototype, 'nextSibling', {
       get() { return this === loop ? loop : nextSibling.call(this); },
     });` },
  { name: 'texts too long for any string to hold them', script:
    `const long = 'x'.repeat(2 ** 29 - 24);
     Object.defineProperty(HTMLElement.prototype, 'innerText', { get: () => long });` },
];
