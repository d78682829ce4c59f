// Shows a rating image beside each result of a search page, and reports what the user does with the images.
//
// The module calls wg_collectURLs, wg_getPageDirection and wg_setResults. Where it can only send messages, the host
// runs this script itself, fills in the two placeholders below, and hands each parsed message to wg_onMessage.
//
// An event is a bubbling CustomEvent, on the image that it concerns, whose detail is the array of its arguments:
//
//     vxQuillo         [page key, "x,y" of the pointer inside the image]
//     vxQuilloMouseUp  [page key, button as the DOM numbers it]
//     vxQuilloScroll   [page key]
(() => {
    'use strict';
    if (window.wg_onMessage) return;

    // Double quotes, since a Windows path can hold a single one.
    const protocol = "$RESPROTOCOL$";
    // Some browsers serve the images from a folder of their own; the others read them out of the image library.
    const imageFolder = protocol.endsWith('/images/Wayguard/') ? protocol : protocol + "$RESOURCES$";

    const maxResults = 150; // the rating service answers no more
    const patienceMs = 750; // less than the time for which the module waits for a reply
    const imageStyle = 'width:20px;height:20px;margin:0 8px;border:0;vertical-align:middle;cursor:pointer';
    const labels = new Map([
        ['wg_safeannotation.png', 'Safe'],
        ['wg_tolvarcertified.png', 'Safe and certified'],
        ['wg_webnuisanceannotation.png', 'Use caution'],
        ['wg_unsafeshopannotation.png', 'Risky shop'],
        ['wg_unsafeannotation.png', 'Unsafe'],
        ['wg_unknownannotation.png', 'Not rated'],
    ]);

    let pageKey = '';
    let results = []; // the last collection: each link, with the URL that it had then
    let images = [];

    // A result is a link in a heading that leads to another site. Half a page has none yet.
    function findResults() {
        if (document.readyState === 'loading') return [];
        return [...document.querySelectorAll(':is(h2, h3) a[href]')]
            .filter(link => /^https?:$/.test(link.protocol) && link.hostname !== location.hostname)
            .slice(0, maxResults);
    }

    function resultsOrTimeOut() {
        return new Promise(resolve => {
            const finish = () => {
                observer.disconnect();
                clearTimeout(timer);
                document.removeEventListener('readystatechange', check);
                resolve();
            };
            const check = () => findResults().length > 0 && finish();
            const observer = new MutationObserver(check);
            const timer = setTimeout(finish, patienceMs);
            observer.observe(document, {childList: true, subtree: true});
            document.addEventListener('readystatechange', check);
            check();
        });
    }

    function raise(target, name, ...values) {
        target.dispatchEvent(new CustomEvent(name, {bubbles: true, detail: [pageKey, ...values]}));
    }

    function makeImage(file, index) {
        const image = document.createElement('img');
        image.id = `wgresult_${index}`;
        image.src = imageFolder + file;
        image.alt = labels.get(file) ?? '';
        image.style.cssText = imageStyle;
        image.addEventListener('mouseover', event => {
            raise(image, 'vxQuillo', `${Math.max(event.offsetX, 0)},${Math.max(event.offsetY, 0)}`);
        });
        image.addEventListener('mouseup', event => raise(image, 'vxQuilloMouseUp', event.button));
        image.addEventListener('contextmenu', event => event.preventDefault());
        return image;
    }

    window.wg_collectURLs = key => {
        pageKey = key;
        results = findResults().map(link => ({link, url: link.href}));
        return results.map(result => result.url);
    };

    window.wg_getPageDirection = () => getComputedStyle(document.body ?? document.documentElement).direction;

    // Refuses the list when the results have changed since they were collected: it would rate the wrong ones.
    window.wg_setResults = xml => {
        const entries = [...xml.matchAll(/<srcimage>([\w.]+)<\/srcimage><index>(\d+)<\/index>/g)];
        if (entries.length !== results.length || results.some(({link, url}) => !link.isConnected || link.href !== url))
            return false;

        images.forEach(image => image.remove());
        images = entries.map(([, file, index]) => makeImage(file, index));
        images.forEach((image, index) => results[index].link.after(image));
        return true;
    };

    // Gives a promise of {urls, direction} or {accepted}. The module repeats an empty collection at once, so the time
    // that late results need has to pass here.
    window.wg_onMessage = async message => {
        if (message.callerId === 'setResults') return {accepted: wg_setResults(message.annotateURLRatingsArray)};
        if (message.callerId !== 'collectURLs') return {};

        if (message.rescan) await resultsOrTimeOut();
        const key = (message.frameid >>> 0).toString(16).toUpperCase().padStart(16, '0');
        return {urls: wg_collectURLs(key), direction: wg_getPageDirection()};
    };

    // Scroll events do not bubble, but those of every element can be captured.
    addEventListener('scroll', () => images.length > 0 && raise(document, 'vxQuilloScroll'), {capture: true, passive: true});
})();
