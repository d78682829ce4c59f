import { EventEmitter } from 'node:events';

/**
 * The host's own world in every frame of a page: an isolated world of Chromium, as a browser gives an extension's
 * content scripts. It shares the DOM and its events with the page, but none of the page's globals, prototypes or
 * built-ins, so nothing that the page's script does can change what runs here.
 *
 * A document is named by its execution context in this world. When the document goes, so does the context, and any
 * call for it fails.
 *
 * Emits 'notice' (frameId, contextId, text) for each call of the binding `hexpaneNotify` in this world, and
 * 'detached' (frameId) when a frame leaves the page. Every frame of the page is in its process, as the browser is
 * started without site isolation, so one session sees them all.
 */
export class ContentWorld extends EventEmitter {
  static NAME = 'hexpane';

  mainFrameId;
  #session;
  #parents = new Map(); // of each child frame
  #pageContexts = new Map(); // the page's own world, by frame
  #frames = new Map(); // of each context of this world

  /** Runs `agent(options)` in this world of every new document of the page. */
  static async attach(page, agent, options) {
    const session = await page.context().newCDPSession(page);
    const world = new ContentWorld(session);
    await session.send('Page.enable');
    await session.send('Runtime.enable');
    world.mainFrameId = (await session.send('Page.getFrameTree')).frameTree.frame.id;
    await session.send('Runtime.addBinding', { name: 'hexpaneNotify', executionContextName: ContentWorld.NAME });
    await session.send('Page.addScriptToEvaluateOnNewDocument', {
      source: `(${agent})(${JSON.stringify(options)})`,
      worldName: ContentWorld.NAME,
    });
    return world;
  }

  constructor(session) {
    super();
    this.#session = session;
    session.on('Page.frameAttached', ({ frameId, parentFrameId }) => this.#parents.set(frameId, parentFrameId));
    session.on('Page.frameDetached', ({ frameId, reason }) => {
      if (reason === 'swap') return; // it goes on in another process
      this.#parents.delete(frameId);
      this.#pageContexts.delete(frameId);
      this.emit('detached', frameId);
    });
    session.on('Runtime.executionContextCreated', ({ context: { id, name, auxData } }) => {
      if (auxData?.isDefault) this.#pageContexts.set(auxData.frameId, id);
      else if (name === ContentWorld.NAME) this.#frames.set(id, auxData?.frameId);
    });
    session.on('Runtime.executionContextDestroyed', ({ executionContextId }) => this.#frames.delete(executionContextId));
    session.on('Runtime.executionContextsCleared', () => this.#frames.clear());
    // A context is announced before any script runs in it.
    session.on('Runtime.bindingCalled', ({ name, payload, executionContextId }) => {
      const frameId = this.#frames.get(executionContextId);
      if (name === 'hexpaneNotify' && frameId) this.emit('notice', frameId, executionContextId, payload);
    });
  }

  /** The frame's parent, or undefined for the main frame. */
  parentOf(frameId) {
    return this.#parents.get(frameId);
  }

  childrenOf(frameId) {
    return [...this.#parents].filter(([, parent]) => parent === frameId).map(([child]) => child);
  }

  /** The context of the page's own world in the frame's current document. */
  pageContextOf(frameId) {
    return this.#pageContexts.get(frameId);
  }

  /** Calls a function in a context, with arguments and a result that JSON can hold. */
  async call(contextId, fn, ...args) {
    return this.#valueOf(await this.#session.send('Runtime.callFunctionOn', {
      functionDeclaration: String(fn),
      executionContextId: contextId,
      arguments: args.map((value) => ({ value })),
      returnByValue: true,
      awaitPromise: true,
    }));
  }

  /** Runs a script in a context, as a classic script: its declarations become globals of that world. */
  async run(contextId, source) {
    return this.#valueOf(await this.#session.send('Runtime.evaluate', {
      expression: source,
      contextId,
      returnByValue: true,
      awaitPromise: true,
    }));
  }

  /** Calls a function on the element that holds a frame, in the given context of its parent's document. */
  async callOnOwner(frameId, contextId, fn) {
    const { backendNodeId } = await this.#session.send('DOM.getFrameOwner', { frameId });
    const { object } = await this.#session.send('DOM.resolveNode', { backendNodeId, executionContextId: contextId });
    try {
      return this.#valueOf(await this.#session.send('Runtime.callFunctionOn', {
        functionDeclaration: String(fn),
        objectId: object.objectId,
        returnByValue: true,
      }));
    } finally {
      await this.#session.send('Runtime.releaseObject', { objectId: object.objectId }).catch(() => {});
    }
  }

  #valueOf({ result, exceptionDetails }) {
    if (exceptionDetails) {
      const { exception, text } = exceptionDetails;
      throw new Error(exception?.description?.split('\n')[0] ?? text);
    }
    return result.value;
  }
}
