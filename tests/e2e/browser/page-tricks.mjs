// What a page's script can do to the objects that a script of the host's would rely on. Each runs in the page's own
// world before any other script of the page.
export const pageTricks = [
  { name: 'a function named Node', script: 'function Node(v) {}' },
  { name: 'a variable named Element', script: 'var Element = function () {};' },
  { name: 'no HTMLFormElement', script: 'window.HTMLFormElement = undefined;' },
  { name: 'a property descriptor that is never found', script: 'Object.getOwnPropertyDescriptor = () => undefined;' },
  { name: 'arrays that take nothing', script: 'Array.prototype.push = function () { return 0; };' },
  { name: 'every element a DIV', script: "Object.defineProperty(Element.prototype, 'tagName', { get: () => 'DIV' });" },
  { name: 'JSON that says nothing', script: "JSON.stringify = () => '{}';" },
  { name: 'a document without forms', script: "Object.defineProperty(Document.prototype, 'forms', { get: () => [] });" },
  { name: 'a tree walker that walks nowhere', script: 'Document.prototype.createTreeWalker = () => ({ nextNode: () => null });' },
  { name: 'attributes that are never there', script: 'Element.prototype.getAttribute = () => null;' },
  { name: 'arrays that map to nothing', script: 'Array.prototype.map = function () { return []; };' },
  { name: 'objects made of entries that are empty', script: 'Object.fromEntries = () => ({});' },
  { name: 'reflection that finds nothing', script: 'Reflect.get = () => undefined;' },
];
