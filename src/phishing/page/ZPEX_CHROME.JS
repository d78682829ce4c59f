function ZPEXCollect() {
    // Gathers a page into the one string that BstrFieldReader.h draws and CollectedPage.cpp reads. The engine knows
    // this script among the page's own by its first words, so nothing may stand before them.
    //
    // It may run among the page's own scripts, which can have replaced any global, prototype member or built-in, and
    // which run again inside any getter or method of theirs that it calls. So it takes what it uses from the objects
    // themselves, once, calls that in a way that the page cannot redirect, and reads plainly where that way is gone.
    // A read that fails leaves its item missing, and nothing ends the collection. Beyond those functions it calls no
    // method of an object, array or string that the page can reach, and iterates nothing: its output grows by
    // concatenation, which runs no code of anyone's.
    "use strict";

    const SEPARATOR = "`";
    const ELEMENT_NODE = 1;
    const COMMENT_NODE = 8;
    const ITEMS_PER_TIME_TEST = 10;
    const LONGEST_WORD_COMPARED = 8; // "textarea", "checkbox"

    // The clock bounds the collection, but the page may have replaced it. One that races cannot end it before it has
    // visited this much: a whole form at its limit, or all of a small page; each stretch of text read counts as a
    // visit too, so that a page whose every element holds much cannot make that long. One that stands still cannot
    // keep it going, since every stage also ends at a count; the walk from node to node, which counts only elements
    // and comments against its limit, also ends after this many nodes of any kind. A page that the browser has parsed
    // has at most about one other node beside each element.
    const VISITS_BEFORE_THE_CLOCK = 2000;
    const TEXT_PER_VISIT = 1024;
    const MOST_NODES_WALKED = 50000;

    // The browser serializes a tree by recursion, and one nested deep enough ends the tab's renderer when its HTML is
    // read (some 75,000 levels below the node read). Where a node stands more levels below the body than this, the
    // HTML is left out; a tree with more elements than are measured is taken as too deep.
    const DEEPEST_SERIALIZED = 16384;
    const MOST_ELEMENTS_MEASURED = 200000;

    // The string must always end in its format, so the texts leave this much of the longest string that the engine
    // can make to the rest of the items: more than the limits of a collection let them take.
    const RESERVED_FOR_ITEMS = 1 << 24;

    // The letters of the visual signature. Text and Line belong to the alphabet, but no item gives them.
    const Letter = {
        NewLine: "n", Input: "I", Button: "B", Checkbox: "C", Radio: "R", Graphic: "G", File: "F", Select: "S",
        Text: "T", Line: "L", End: "*",
    };

    function attempt(take) {
        try {
            return take();
        } catch {
            return undefined;
        }
    }
    const isFunction = value => typeof value === "function";
    const isText = value => typeof value === "string";

    // Calls a function on an object with up to two arguments. The first way that works is kept, bound to the
    // functions as they are now.
    const apply = (() => {
        function probe(first, second) {
            return this === probe && first === 1 && second === 2;
        }
        const reflectApply = attempt(() => Reflect.apply);
        if (isFunction(reflectApply) && attempt(() => reflectApply(probe, probe, [1, 2])) === true)
            return (method, self, first, second) => reflectApply(method, self, [first, second]);

        const call = attempt(() => Function.prototype.call);
        const uncurried = attempt(() => Function.prototype.bind.call(call, call));
        if (isFunction(uncurried) && attempt(() => uncurried(probe, probe, 1, 2)) === true)
            return (method, self, first, second) => uncurried(method, self, first, second);
        return undefined;
    })();

    function either(take, otherwise) {
        const taken = attempt(take);
        return isFunction(taken) ? taken : attempt(otherwise);
    }
    const getPrototypeOf = either(() => Object.getPrototypeOf, () => Reflect.getPrototypeOf);
    const otherGetPrototypeOf = attempt(() => Reflect.getPrototypeOf);
    const getOwnPropertyDescriptor =
        either(() => Object.getOwnPropertyDescriptor, () => Reflect.getOwnPropertyDescriptor);
    const otherGetOwnPropertyDescriptor = attempt(() => Reflect.getOwnPropertyDescriptor);

    function firstAnswer(way, otherWay, first, second) {
        const answer = attempt(() => way(first, second));
        return answer !== undefined ? answer : attempt(() => otherWay(first, second));
    }

    // The getter or method of that name that an instance has from its prototypes, never from itself: a form or image
    // named "forms" hides document.forms, and an input named "elements" hides its form's elements. The chain is
    // followed to its end, however long the page has made it. A Proxy in it can make it a circle; the walk keeps one
    // prototype as a mark, moved ever further (after 1, 2, 4, ... steps), and ends when it comes round to the mark.
    function memberOf(instance, name, isGetter) {
        let mark = undefined;
        let sinceMark = 0;
        let nextMark = 1;
        for (let prototype = firstAnswer(getPrototypeOf, otherGetPrototypeOf, instance); prototype && prototype !== mark;
            prototype = firstAnswer(getPrototypeOf, otherGetPrototypeOf, prototype)) {
            const descriptor =
                firstAnswer(getOwnPropertyDescriptor, otherGetOwnPropertyDescriptor, prototype, name);
            const found = descriptor && attempt(() => (isGetter ? descriptor.get : descriptor.value));
            if (isFunction(found))
                return found;
            if (++sinceMark === nextMark) {
                mark = prototype;
                sinceMark = 0;
                nextMark *= 2;
            }
        }
        return undefined;
    }

    // Reads a property through its getter, or plainly when that fails; never throws.
    function read(object, getter, name) {
        if (getter && apply) {
            try {
                return apply(getter, object);
            } catch {
                // read plainly
            }
        }
        return attempt(() => object[name]);
    }

    function invoke(object, method, name, first, second) {
        if (method && apply) {
            try {
                return apply(method, object, first, second);
            } catch {
                // call plainly
            }
        }
        return attempt(() => object[name](first, second));
    }

    // Elements that nobody else sees, to find the members of their kinds.
    const doc = attempt(() => document);
    const createElement = memberOf(doc, "createElement");
    const make = tag => invoke(doc, createElement, "createElement", tag);
    const div = make("div");
    const form = make("form");
    const input = make("input");
    const script = make("script");
    const template = make("template");
    const collectionSample = invoke(doc, memberOf(doc, "getElementsByTagName"), "getElementsByTagName", "form");
    const attributeSample = invoke(div, memberOf(div, "getAttributeNode"), "getAttributeNode", "id");
    const rectangleSample = invoke(div, memberOf(div, "getBoundingClientRect"), "getBoundingClientRect");
    const clockSample = attempt(() => performance);
    const templateContentGetter = memberOf(template, "content", true);
    const fragmentSample = read(template, templateContentGetter, "content");

    const Trusted = {
        nodeType: memberOf(doc, "nodeType", true),
        nodeName: memberOf(doc, "nodeName", true),
        nodeValue: memberOf(doc, "nodeValue", true),
        firstChild: memberOf(doc, "firstChild", true),
        nextSibling: memberOf(doc, "nextSibling", true),
        firstElementChild: memberOf(div, "firstElementChild", true),
        firstElementInDocument: memberOf(doc, "firstElementChild", true),
        firstElementInFragment: memberOf(fragmentSample, "firstElementChild", true),
        nextElementSibling: memberOf(div, "nextElementSibling", true),
        templateContent: templateContentGetter,
        forms: memberOf(doc, "forms", true),
        scripts: memberOf(doc, "scripts", true),
        body: memberOf(doc, "body", true),
        title: memberOf(doc, "title", true),
        referrer: memberOf(doc, "referrer", true),
        URL: memberOf(doc, "URL", true),
        getElementsByTagName: memberOf(doc, "getElementsByTagName"),
        getElementsWithin: memberOf(div, "getElementsByTagName"),
        length: memberOf(collectionSample, "length", true),
        tagName: memberOf(div, "tagName", true),
        getAttribute: memberOf(div, "getAttribute"),
        getAttributeNode: memberOf(div, "getAttributeNode"),
        attributeValue: memberOf(attributeSample, "value", true),
        innerHTML: memberOf(div, "innerHTML", true),
        outerHTML: memberOf(div, "outerHTML", true),
        innerText: memberOf(div, "innerText", true),
        getBoundingClientRect: memberOf(div, "getBoundingClientRect"),
        width: memberOf(rectangleSample, "width", true),
        height: memberOf(rectangleSample, "height", true),
        elements: memberOf(form, "elements", true),
        inputName: memberOf(input, "name", true),
        inputValue: memberOf(input, "value", true),
        inputType: memberOf(input, "type", true),
        scriptText: memberOf(script, "text", true),
        dateNow: either(() => Date.now, () => undefined),
        performanceNow: memberOf(clockSample, "now"),
        indexOf: memberOf("", "indexOf"),
        slice: memberOf("", "slice"),
    };
    const linkGetters = element => ({ href: memberOf(element, "href", true), rel: memberOf(element, "rel", true) });
    const LinkGetters = { LINK: linkGetters(make("link")), A: linkGetters(make("a")), AREA: linkGetters(make("area")) };

    const ofDocument = name => read(doc, Trusted[name], name);
    const byTagName = (root, tag) => invoke(root, Trusted.getElementsByTagName, "getElementsByTagName", tag);
    const nodeTypeOf = node => read(node, Trusted.nodeType, "nodeType");
    const firstChildOf = node => read(node, Trusted.firstChild, "firstChild");
    const nextSiblingOf = node => read(node, Trusted.nextSibling, "nextSibling");
    const innerTextOf = element => read(element, Trusted.innerText, "innerText") || undefined;

    function tagNameOf(element) {
        const tag = read(element, Trusted.tagName, "tagName");
        return isText(tag) ? tag : read(element, Trusted.nodeName, "nodeName");
    }

    function attributeOf(element, name) {
        const value = invoke(element, Trusted.getAttribute, "getAttribute", name);
        if (isText(value) || value === null)
            return value;
        const attribute = invoke(element, Trusted.getAttributeNode, "getAttributeNode", name);
        return attribute ? read(attribute, Trusted.attributeValue, "value") : undefined;
    }

    const itemOf = (collection, index) => attempt(() => collection[index]);

    // How many items a collection has, up to the limit; counted when its length cannot be read.
    function lengthOf(collection, limit) {
        const length = read(collection, Trusted.length, "length");
        if (typeof length === "number")
            return length > 0 ? (length < limit ? length : limit) : 0;
        let count = 0;
        while (count < limit && itemOf(collection, count) !== undefined)
            count++;
        return count;
    }

    // A document's forms or scripts, by their tag where the collection is gone.
    function documentCollection(name, tag) {
        const collection = ofDocument(name);
        return collection && typeof collection === "object" ? collection : byTagName(doc, tag);
    }

    // A form's elements; where they are gone, all elements inside it, of which only inputs, selects and text areas
    // count.
    function elementsOf(form) {
        const elements = read(form, Trusted.elements, "elements");
        return elements && typeof elements === "object" && read(elements, Trusted.length, "length") !== undefined
            ? elements
            : invoke(form, Trusted.getElementsWithin, "getElementsByTagName", "*");
    }

    // The type as its property gives it, or as its attribute does when the property cannot be read.
    function inputTypeOf(element) {
        const type = read(element, Trusted.inputType, "type");
        if (isText(type))
            return type;
        const attribute = attributeOf(element, "type");
        return isText(attribute) ? lowerCase(attribute) || "text" : "text";
    }

    // The time in milliseconds; undefined when no clock is left, and then only the limits bound the collection.
    function now() {
        const date = Trusted.dateNow && attempt(() => apply(Trusted.dateNow, undefined));
        if (typeof date === "number" && date === date)
            return date;
        const performanceTime = invoke(clockSample, Trusted.performanceNow, "now");
        return typeof performanceTime === "number" && performanceTime === performanceTime ? performanceTime : undefined;
    }

    // A text cut at its first zero character. The string travels as a zero-terminated text, so a zero character would
    // cut off the rest of the page. The reader ends a text at one anyway.
    function untilZero(text) {
        let zero = invoke(text, Trusted.indexOf, "indexOf", "\0");
        if (typeof zero !== "number") {
            zero = -1;
            for (let i = 0; i < text.length && zero < 0; i++) {
                if (text[i] === "\0")
                    zero = i;
            }
        }
        if (zero < 0)
            return text;
        const cut = invoke(text, Trusted.slice, "slice", 0, zero);
        if (isText(cut) && cut.length === zero)
            return cut;
        let built = "";
        for (let i = 0; i < zero; i++)
            built += text[i];
        return built;
    }

    const LOWER = "abcdefghijklmnopqrstuvwxyz";
    const UPPER = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    // A short word in the other case, for comparing it with names that are all of one case. Only ASCII letters
    // change, as in the DOM's own comparisons; a longer word equals none of those names anyway.
    function changeCase(word, from, to) {
        if (!isText(word) || word.length > LONGEST_WORD_COMPARED)
            return "";
        let result = "";
        for (let i = 0; i < word.length; i++) {
            let letter = word[i];
            for (let j = 0; j < from.length; j++) {
                if (letter === from[j]) {
                    letter = to[j];
                    break;
                }
            }
            result += letter;
        }
        return result;
    }
    const lowerCase = word => changeCase(word, UPPER, LOWER);
    const upperCase = word => changeCase(word, LOWER, UPPER);

    // The test /.swf/i, without the page's RegExp: any character but a line end, then "swf" in any case.
    function mentionsFlash(html) {
        if (!isText(html))
            return false;
        for (let i = 1; i + 3 <= html.length; i++) {
            const s = html[i], w = html[i + 1], f = html[i + 2], before = html[i - 1];
            if ((s === "s" || s === "S") && (w === "w" || w === "W") && (f === "f" || f === "F") &&
                before !== "\n" && before !== "\r" && before !== "\u2028" && before !== "\u2029")
                return true;
        }
        return false;
    }

    // parseInt(text, 10), without the page's parseInt.
    const WHITE_SPACE = "\t\n\v\f\r \u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a" +
        "\u2028\u2029\u202f\u205f\u3000\ufeff";
    function parseDecimal(text) {
        let i = 0;
        const isWhiteSpace = character => {
            for (let j = 0; j < WHITE_SPACE.length; j++) {
                if (character === WHITE_SPACE[j])
                    return true;
            }
            return false;
        };
        while (i < text.length && isWhiteSpace(text[i]))
            i++;
        let sign = 1;
        if (text[i] === "-" || text[i] === "+")
            sign = text[i++] === "-" ? -1 : 1;
        let value = NaN;
        for (; i < text.length && text[i] >= "0" && text[i] <= "9"; i++)
            value = (value === value ? value * 10 : 0) + (text[i] - 0);
        return sign * value;
    }
    const floor = value => (typeof value === "number" && value === value ? value - (value % 1 + 1) % 1 : value);

    // The longest string that this engine can make, found by joining strings, which copies none of them.
    const LONGEST_STRING = (() => {
        let halves = undefined;
        let piece = "x";
        for (let doublings = 0; doublings < 64; doublings++) {
            let doubled;
            try {
                doubled = piece + piece;
            } catch {
                break;
            }
            halves = { piece, below: halves };
            piece = doubled;
        }
        let longest = piece;
        for (; halves; halves = halves.below) {
            try {
                longest += halves.piece;
            } catch {
                // longer than the engine allows
            }
        }
        return longest.length;
    })();

    // How many more units of text the string of the current collection can take.
    let roomForTexts = 0;
    const textVisits = length => (length - length % TEXT_PER_VISIT) / TEXT_PER_VISIT;

    // Items joined by the separator, as they will stand in the string.
    class Items {
        items = 0;
        text = "";

        Add(item) {
            this.text = this.items === 0 ? item : this.text + SEPARATOR + item;
            this.items++;
        }

        // Anything but a string counts as missing: the href of an SVG link, for one, is an object. So does a text for
        // which the string has no room any more.
        AddText(value) {
            const text = isText(value) && value.length <= roomForTexts ? untilZero(value) : "";
            roomForTexts -= text.length;
            this.Add("S" + text.length);
            this.Add(text);
        }

        AddNum(value) {
            this.Add("#" + (typeof value === "number" ? value : 0));
        }

        AddGroup(tag) {
            this.AddText(tag);
        }

        AddItems(other) {
            if (other.items === 0)
                return;
            this.text = this.items === 0 ? other.text : this.text + SEPARATOR + other.text;
            this.items += other.items;
        }
    }

    // A counted list of texts or records, already written as its group will hold it.
    class List {
        count = 0;
        items = new Items();

        AddText(text) {
            this.items.AddText(text);
            this.count++;
        }

        AddRecord(record) {
            record.Output(this.items);
            this.count++;
        }
    }

    // Every member is declared, so that no setter that the page puts on Object.prototype stands in for it.
    class DataInput {
        name = undefined;
        value = undefined;
        type = undefined;

        Parse(element) {
            this.name = read(element, Trusted.inputName, "name");
            this.type = inputTypeOf(element);
            this.value = this.type === "password" ? "" : read(element, Trusted.inputValue, "value");
            return !!(this.name || this.value || this.type);
        }

        Output(items) {
            items.AddGroup("INPT");
            items.AddText(this.name);
            items.AddText(this.value);
            items.AddText(this.type);
        }
    }

    class DataScript {
        language = undefined;
        src = undefined;
        text = undefined;

        Parse(element) {
            this.language = attributeOf(element, "language");
            this.src = attributeOf(element, "src");
            this.text = read(element, Trusted.scriptText, "text");
            return true;
        }

        Output(items) {
            items.AddGroup("SCRT");
            items.AddText(this.language);
            items.AddText(this.src);
            items.AddText(this.text);
        }
    }

    class DataImage {
        src = undefined;
        width = 0;
        height = 0;

        Parse(element) {
            this.src = attributeOf(element, "src");
            if (!this.src)
                return false;

            const size = name => {
                const text = attributeOf(element, name);
                return parseDecimal(isText(text) && text ? text : "0");
            };
            this.width = size("width");
            this.height = size("height");
            if (this.width === 0 || this.height === 0) {
                const box = invoke(element, Trusted.getBoundingClientRect, "getBoundingClientRect");
                if (this.width === 0)
                    this.width = floor(read(box, Trusted.width, "width"));
                if (this.height === 0)
                    this.height = floor(read(box, Trusted.height, "height"));
            }
            return true;
        }

        Output(items) {
            items.AddGroup("IMAG");
            items.AddText(this.src);
            items.AddNum(this.width);
            items.AddNum(this.height);
        }
    }

    class DataLink {
        href = undefined;
        rel = undefined;
        text = undefined;

        Parse(element, getters) {
            this.href = read(element, getters.href, "href");
            this.rel = read(element, getters.rel, "rel");
            this.text = innerTextOf(element);
            return true;
        }

        Output(items) {
            items.AddGroup("LINK");
            items.AddText(this.href);
            items.AddText(this.rel);
            items.AddText(this.text);
        }
    }

    class Form {
        action = undefined;
        selects = 0;
        textAreas = 0;
        inputs = new List();

        Parse(form, limit, page) {
            this.action = attributeOf(form, "action");
            const elements = elementsOf(form);
            const count = lengthOf(elements, limit);
            for (let i = 0; i < count; i++) {
                page.visits++;
                const element = itemOf(elements, i);
                if (!element)
                    return false;

                const tag = upperCase(tagNameOf(element));
                if (tag === "INPUT")
                    collect(this.inputs, new DataInput(), element);
                else if (tag === "SELECT")
                    this.selects++;
                else if (tag === "TEXTAREA")
                    this.textAreas++;
            }
            return true;
        }

        Output(items) {
            items.AddGroup("FORM");
            items.AddText(this.action);
            items.AddNum(this.selects);
            items.AddNum(this.textAreas);
            items.AddNum(this.inputs.count);
            items.AddItems(this.inputs.items);
        }
    }

    // The state of one collection, and the writer of its string.
    class PageData {
        output = new Items();

        backgroundImages = new List();
        buttonTexts = new List();
        comments = new List();
        forms = new List();
        frames = new List();
        iframes = new List();
        inputs = new List();
        images = new List();
        linkTags = new List();
        areaTags = new List();
        aTags = new List();
        scripts = new List();
        tagNames = new List();

        backgroundImage = "";
        bodyHtml = "";
        bodyText = "";
        referrer = "";
        title = "";
        url = "";

        hasFlash = false;
        paragraphs = 0;
        visibleParagraphs = 0;
        lineBreaks = 0;
        tableRows = 0;
        selects = 0;
        elements = 0;

        runLetter = "";
        runLength = 0;
        signature = "";

        endTime = 0;
        isTimedOut = false;
        visits = 0;
        nodesWalked = 0;
        roomAtStart = roomForTexts;
        serializable = undefined;

        SetMaxTime(milliseconds) {
            const start = now();
            this.endTime = start === undefined ? undefined : start + milliseconds;
        }

        TimedOut() {
            if (!this.isTimedOut && this.endTime !== undefined &&
                this.visits + textVisits(this.roomAtStart - roomForTexts) >= VISITS_BEFORE_THE_CLOCK &&
                now() > this.endTime)
                this.isTimedOut = true;
            return this.isTimedOut;
        }

        // A text of the page's that is read but not kept, counted as visits.
        Weigh(text) {
            if (isText(text))
                this.visits += textVisits(text.length);
            return text;
        }

        // Whether the HTML of the page can be read without harm; measured once, when first asked.
        CanSerialize() {
            if (this.serializable === undefined)
                this.serializable = attempt(() => isShallow(this)) === true;
            return this.serializable;
        }

        // The signature is run-length coded: I, I, I, B, n, n give 3IB2n.
        AddSig(letter) {
            if (letter === this.runLetter) {
                this.runLength++;
                return;
            }
            if (this.runLength > 0)
                this.signature += this.runLength > 1 ? this.runLength + this.runLetter : this.runLetter;
            this.runLetter = letter;
            this.runLength = 1;
        }

        AddGroupNum(tag, value) {
            this.output.AddGroup(tag);
            this.output.AddNum(value);
        }

        AddGroupString(tag, text) {
            this.output.AddGroup(tag);
            this.output.AddText(text);
        }

        // Both kinds of list are written as they are gathered, so the two write alike.
        AddGroupStrings(tag, texts) {
            this.AddGroupNum(tag, texts.count);
            this.output.AddItems(texts.items);
        }

        AddGroupObjects(tag, records) {
            this.AddGroupStrings(tag, records);
        }

        EndPage() {
            this.AddSig(Letter.End);

            this.AddGroupNum("FLAS", this.hasFlash ? 1 : 0);
            this.AddGroupNum("PTAG", this.paragraphs);
            this.AddGroupNum("VPTG", this.visibleParagraphs);
            this.AddGroupNum("BRTG", this.lineBreaks);
            this.AddGroupNum("TRTG", this.tableRows);
            this.AddGroupNum("NSEL", this.selects);
            this.AddGroupNum("NELM", this.elements);
            this.AddGroupString("IMAG", this.backgroundImage);
            this.AddGroupStrings("BIMG", this.backgroundImages);
            this.AddGroupString("BHTM", this.bodyHtml);
            this.AddGroupString("BODY", this.bodyText);
            this.AddGroupStrings("BTXT", this.buttonTexts);
            this.AddGroupStrings("COMT", this.comments);
            this.AddGroupObjects("FRMS", this.forms);
            this.AddGroupStrings("FAMS", this.frames);
            this.AddGroupStrings("IFMS", this.iframes);
            this.AddGroupObjects("INPS", this.inputs);
            this.AddGroupObjects("IMGS", this.images);
            this.AddGroupObjects("LTGS", this.linkTags);
            this.AddGroupObjects("ARTG", this.areaTags);
            this.AddGroupObjects("ATGS", this.aTags);
            this.AddGroupString("PSIG", this.signature);
            this.AddGroupString("HIST", this.referrer);
            this.AddGroupObjects("SCPS", this.scripts);
            this.AddGroupString("TITL", this.title);
            this.AddGroupString("URL ", this.url);
            this.AddGroupStrings("TAGS", this.tagNames);
            this.output.AddText("Done");
        }

        ToString() {
            return this.output.text;
        }
    }

    // Parses an element into a record, and keeps the record when that succeeds. What the page makes throw costs the
    // record only.
    function collect(list, record, element, detail, page) {
        let parsed = false;
        try {
            parsed = record.Parse(element, detail, page);
        } catch {
            // skipped
        }
        if (parsed)
            list.AddRecord(record);
        return parsed;
    }

    function collectAll(page, list, Record, elements, limit, detail) {
        const count = lengthOf(elements, limit);
        for (let i = 0; i < count && !page.TimedOut(); i++) {
            page.visits++;
            collect(list, new Record(), itemOf(elements, i), detail, page);
        }
    }

    function keepText(list, text) {
        if (text)
            list.AddText(text);
        return text;
    }

    function inputLetter(type) {
        switch (lowerCase(type)) {
        case "button":
        case "submit":
        case "reset":
            return Letter.Button;
        case "checkbox":
            return Letter.Checkbox;
        case "radio":
            return Letter.Radio;
        case "image":
            return Letter.Graphic;
        case "file":
            return Letter.File;
        default:
            return Letter.Input;
        }
    }

    function ParseBodyElement(page, element) {
        const tag = tagNameOf(element);
        page.tagNames.AddText(tag);

        switch (tag) {
        case "BODY": {
            const background = attributeOf(element, "background");
            if (keepText(page.backgroundImages, background))
                page.backgroundImage = background;
            break;
        }
        case "OBJECT":
            page.hasFlash ||=
                page.CanSerialize() && mentionsFlash(page.Weigh(read(element, Trusted.innerHTML, "innerHTML")));
            break;
        case "P":
            page.paragraphs++;
            if (page.CanSerialize() && page.Weigh(read(element, Trusted.innerHTML, "innerHTML")))
                page.visibleParagraphs++;
            page.AddSig(Letter.NewLine);
            break;
        case "BR":
            page.lineBreaks++;
            page.AddSig(Letter.NewLine);
            break;
        case "TR":
            page.tableRows++;
            page.AddSig(Letter.NewLine);
            break;
        case "TABLE":
            keepText(page.backgroundImages, attributeOf(element, "background"));
            break;
        case "TD":
            keepText(page.backgroundImages, attributeOf(element, "background"));
            page.AddSig(Letter.NewLine);
            break;
        case "INPUT": {
            const input = new DataInput();
            if (collect(page.inputs, input, element))
                page.AddSig(inputLetter(input.type));
            break;
        }
        case "SELECT":
            page.selects++;
            page.AddSig(Letter.Select);
            break;
        case "TEXTAREA":
            page.AddSig(Letter.Input);
            break;
        case "FRAME":
            keepText(page.frames, attributeOf(element, "src"));
            break;
        case "IFRAME":
            keepText(page.iframes, attributeOf(element, "src"));
            break;
        case "BUTTON":
            keepText(page.buttonTexts, innerTextOf(element));
            break;
        case "IMG": {
            const image = new DataImage();
            if (collect(page.images, image, element) && (image.width > 1 || image.height > 1))
                page.AddSig(Letter.Graphic);
            break;
        }
        case "HR":
        case "UL":
        case "LI":
        case "CO":
        case "OL":
        case "DIV":
            page.AddSig(Letter.NewLine);
            break;
        }
    }

    // Visits a node and all below it in document order, and gives the new count of elements and comments. It does not
    // recurse, since the page chooses the depth. The clock is also read every few nodes of any kind, as a page can
    // hold any number of text nodes between two elements.
    function ParseNode(page, root, count, limit) {
        let waiting = { node: root, below: null };
        for (; waiting && count <= limit && page.nodesWalked < MOST_NODES_WALKED; page.visits++, page.nodesWalked++) {
            if ((count % ITEMS_PER_TIME_TEST === 0 || page.visits % ITEMS_PER_TIME_TEST === 0) && page.TimedOut())
                break;

            const node = waiting.node;
            waiting = waiting.below;
            const type = nodeTypeOf(node);
            if (type === COMMENT_NODE) {
                count++;
                page.comments.AddText(read(node, Trusted.nodeValue, "nodeValue"));
            } else if (type === ELEMENT_NODE && ++count < limit) {
                try {
                    ParseBodyElement(page, node);
                } catch {
                    // what the element still had to give is missing
                }
            }

            const sibling = node === root ? null : nextSiblingOf(node);
            if (sibling)
                waiting = { node: sibling, below: waiting };
            // Only elements have children; a page's getter may say otherwise.
            const child = type === ELEMENT_NODE || type === undefined ? firstChildOf(node) : null;
            if (child)
                waiting = { node: child, below: waiting };
        }
        return count;
    }

    // The walk where the page has spoilt the way from node to node: the elements in document order, without comments.
    function ParseElementList(page, limit) {
        const elements = byTagName(doc, "*");
        const count = lengthOf(elements, limit + 1);
        for (let i = 0; i < count; i++, page.visits++) {
            if (i % ITEMS_PER_TIME_TEST === 0 && page.TimedOut())
                break;
            page.elements++;
            if (page.elements < limit)
                attempt(() => ParseBodyElement(page, itemOf(elements, i)));
        }
    }

    // Whether no node stands deeper than the browser can serialize. Of the nodes whose HTML is read, the body stands
    // highest, one level below the document's element. No node can stand deeper than there are elements, so only a
    // page with many of them is walked to find out, or one with templates, whose contents are serialized but not
    // counted. The walk visits elements (and asks a childless one for its first node), and ends at the first node
    // that stands too deep; one that cannot finish within its measure or the time of the collection does not risk
    // the HTML.
    function isShallow(page) {
        const hasTemplates = lengthOf(byTagName(doc, "template"), 1) > 0;
        if (!hasTemplates && lengthOf(byTagName(doc, "*"), DEEPEST_SERIALIZED + 1) <= DEEPEST_SERIALIZED)
            return true;

        const deepest = DEEPEST_SERIALIZED + 1;
        let waiting = null;
        const wait = (element, depth) => {
            if (element && typeof element === "object")
                waiting = { element, depth, below: waiting };
        };
        const firstElementOf = (node, getter) => read(node, getter, "firstElementChild");
        wait(firstElementOf(doc, Trusted.firstElementInDocument), 0);
        for (let measured = 0; waiting; measured++, page.visits++) {
            if (measured === MOST_ELEMENTS_MEASURED || measured % ITEMS_PER_TIME_TEST === 0 && page.TimedOut())
                return false;

            const element = waiting.element, depth = waiting.depth;
            if (depth > deepest)
                return false;
            waiting = waiting.below;
            wait(read(element, Trusted.nextElementSibling, "nextElementSibling"), depth);
            const child = firstElementOf(element, Trusted.firstElementChild);
            if (child)
                wait(child, depth + 1);
            else if (depth === deepest && firstChildOf(element))
                return false;
            if (hasTemplates && upperCase(tagNameOf(element)) === "TEMPLATE")
                wait(firstElementOf(read(element, Trusted.templateContent, "content"), Trusted.firstElementInFragment),
                    depth + 1);
        }
        return true;
    }

    function ProcessLinkTags(page, tag, list, limit) {
        const elements = byTagName(doc, tag);
        const count = lengthOf(elements, limit);
        for (let i = 0; i < count; i++, page.visits++) {
            if (i % ITEMS_PER_TIME_TEST === 0 && page.TimedOut())
                break;
            collect(list, new DataLink(), itemOf(elements, i), LinkGetters[tag]);
        }
    }

    function readDocumentTexts(page) {
        page.title = ofDocument("title");
        page.referrer = ofDocument("referrer");
        page.url = ofDocument("URL");

        const body = ofDocument("body");
        if (body) {
            page.bodyText = innerTextOf(body);
            if (!page.TimedOut() && page.CanSerialize())
                page.bodyHtml = read(body, Trusted.outerHTML, "outerHTML");
        }
    }

    // The third limit, of images, is not applied: the limit of elements bounds them. Each stage is on its own, so
    // that one that fails leaves the others theirs.
    function ParseDOM(page, limits) {
        const maxForms = limits[0], maxFormElements = limits[1], maxScripts = limits[3], maxLinks = limits[4];
        const maxElements = limits[5], maxMilliseconds = limits[6];
        page.SetMaxTime(maxMilliseconds);

        attempt(() => collectAll(page, page.forms, Form, documentCollection("forms", "form"), maxForms, maxFormElements));
        if (!page.isTimedOut)
            attempt(() => readDocumentTexts(page));

        attempt(() => {
            for (let node = firstChildOf(doc); node && page.nodesWalked < MOST_NODES_WALKED && !page.TimedOut();
                node = nextSiblingOf(node))
                page.elements = ParseNode(page, node, page.elements, maxElements);
        });
        if (page.elements === 0)
            attempt(() => ParseElementList(page, maxElements));

        attempt(() => collectAll(page, page.scripts, DataScript, documentCollection("scripts", "script"), maxScripts));
        attempt(() => ProcessLinkTags(page, "LINK", page.linkTags, maxLinks));
        attempt(() => ProcessLinkTags(page, "A", page.aTags, maxLinks));
        attempt(() => ProcessLinkTags(page, "AREA", page.areaTags, maxLinks));
    }

    return {
        Parse(limits) {
            // A getter of the page's may collect again in the middle; each collection has its own room.
            const outerRoom = roomForTexts;
            roomForTexts = LONGEST_STRING - RESERVED_FOR_ITEMS;
            try {
                const page = new PageData();
                ParseDOM(page, limits);
                page.EndPage();
                return page.ToString();
            } finally {
                roomForTexts = outerRoom;
            }
        },
    };
}

function zpexGetDOM() {
    const maxForms = 50;
    const maxFormElements = 1500;
    const maxImages = 500;
    const maxScripts = 50;
    const maxLinks = 500;
    const maxElements = 5000;
    const maxMilliseconds = 1000;
    const limits = [maxForms, maxFormElements, maxImages, maxScripts, maxLinks, maxElements, maxMilliseconds];

    let collector;
    try {
        collector = zpexGetDOM.collector;
    } catch {
        // made anew below
    }
    return (typeof collector === "object" && collector ? collector : new ZPEXCollect()).Parse(limits);
}

// Made as the script loads, with the functions of that moment: a host that loads it before the page's own scripts
// gives it the browser's own.
try {
    Object.defineProperty(zpexGetDOM, "collector", { value: new ZPEXCollect() });
} catch {
    // zpexGetDOM makes one when it is called
}
