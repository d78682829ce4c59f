function ZPEXCollect() {
    // Gathers a page into the one string that BstrFieldReader.h draws and CollectedPage.cpp reads. The engine knows
    // this script among the page's own by its first words, so nothing may stand before them.
    "use strict";

    const SEPARATOR = "`";
    const ELEMENT_NODE = 1;
    const COMMENT_NODE = 8;
    const ITEMS_PER_TIME_TEST = 10;

    // The letters of the visual signature. Text and Line belong to the alphabet, but no item gives them.
    const Letter = {
        NewLine: "n", Input: "I", Button: "B", Checkbox: "C", Radio: "R", Graphic: "G", File: "F", Select: "S",
        Text: "T", Line: "L", End: "*",
    };
    const INPUT_LETTERS = new Map([
        ["button", Letter.Button], ["submit", Letter.Button], ["reset", Letter.Button], ["checkbox", Letter.Checkbox],
        ["radio", Letter.Radio], ["image", Letter.Graphic], ["file", Letter.File],
    ]);

    // A form or image named "forms" hides document.forms, and an input named "elements" hides its form's elements.
    // So whatever is read of the document, or of a node that may be a form, is read through the prototype.
    function getter(type, name) {
        const get = Object.getOwnPropertyDescriptor(type.prototype, name).get;
        return object => get.call(object);
    }
    const nodeTypeOf = getter(Node, "nodeType");
    const firstChildOf = getter(Node, "firstChild");
    const nextSiblingOf = getter(Node, "nextSibling");
    const tagNameOf = getter(Element, "tagName");
    const elementsOf = getter(HTMLFormElement, "elements");
    const ofDocument = name => getter(Document, name)(document);
    const attributeOf = (element, name) => Element.prototype.getAttribute.call(element, name);

    class DataInput {
        Parse(element) {
            this.name = element.name;
            this.value = element.type === "password" ? "" : element.value;
            this.type = element.type;
            return Boolean(this.name || this.value || this.type);
        }

        Output(page) {
            page.AddGroup("INPT");
            page.AddText(this.name);
            page.AddText(this.value);
            page.AddText(this.type);
        }
    }

    class DataScript {
        Parse(element) {
            this.language = attributeOf(element, "language");
            this.src = attributeOf(element, "src");
            this.text = element.text;
            return true;
        }

        Output(page) {
            page.AddGroup("SCRT");
            page.AddText(this.language);
            page.AddText(this.src);
            page.AddText(this.text);
        }
    }

    class DataImage {
        Parse(element) {
            this.src = attributeOf(element, "src");
            if (!this.src)
                return false;

            const size = name => parseInt(attributeOf(element, name) || "0", 10);
            this.width = size("width");
            this.height = size("height");
            if (this.width === 0 || this.height === 0) {
                const box = element.getBoundingClientRect();
                if (this.width === 0)
                    this.width = Math.floor(box.width);
                if (this.height === 0)
                    this.height = Math.floor(box.height);
            }
            return true;
        }

        Output(page) {
            page.AddGroup("IMAG");
            page.AddText(this.src);
            page.AddNum(this.width);
            page.AddNum(this.height);
        }
    }

    class DataLink {
        Parse(element) {
            this.href = element.href;
            this.rel = element.rel;
            this.text = element.innerText;
            return true;
        }

        Output(page) {
            page.AddGroup("LINK");
            page.AddText(this.href);
            page.AddText(this.rel);
            page.AddText(this.text);
        }
    }

    class Form {
        selects = 0;
        textAreas = 0;
        inputs = [];

        Parse(form, limit) {
            this.action = attributeOf(form, "action");
            const elements = elementsOf(form);
            const count = Math.min(elements.length, limit);
            for (let i = 0; i < count; i++) {
                const element = elements[i];
                if (!element)
                    return false;

                const tag = tagNameOf(element).toUpperCase();
                if (tag === "INPUT")
                    collect(this.inputs, new DataInput(), element);
                else if (tag === "SELECT")
                    this.selects++;
                else if (tag === "TEXTAREA")
                    this.textAreas++;
            }
            return true;
        }

        Output(page) {
            page.AddGroup("FORM");
            page.AddText(this.action);
            page.AddNum(this.selects);
            page.AddNum(this.textAreas);
            page.AddNum(this.inputs.length);
            this.inputs.forEach(input => input.Output(page));
        }
    }

    // The state of one collection, and the writer of its string.
    class PageData {
        output = [];

        backgroundImages = [];
        buttonTexts = [];
        comments = [];
        forms = [];
        frames = [];
        iframes = [];
        inputs = [];
        images = [];
        linkTags = [];
        areaTags = [];
        aTags = [];
        scripts = [];
        tagNames = [];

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
        runs = [];

        endTime = 0;
        isTimedOut = false;

        SetMaxTime(milliseconds) {
            this.endTime = Date.now() + milliseconds;
        }

        TimedOut() {
            if (!this.isTimedOut && Date.now() > this.endTime)
                this.isTimedOut = true;
            return this.isTimedOut;
        }

        // The signature is run-length coded: I, I, I, B, n, n give 3IB2n.
        AddSig(letter) {
            if (letter === this.runLetter) {
                this.runLength++;
                return;
            }
            if (this.runLength > 0)
                this.runs.push(this.runLength > 1 ? this.runLength + this.runLetter : this.runLetter);
            this.runLetter = letter;
            this.runLength = 1;
        }

        // Anything but a string counts as missing: the href of an SVG link, for one, is an object. The string travels
        // as a zero-terminated text, so a zero character would cut off the rest of the page. The reader ends a text
        // at one anyway.
        AddText(value) {
            const text = typeof value === "string" ? value.split("\0", 1)[0] : "";
            this.output.push("S" + text.length, text);
        }

        AddNum(value) {
            this.output.push("#" + (typeof value === "number" ? value : 0));
        }

        AddGroup(tag) {
            this.AddText(tag);
        }

        AddGroupNum(tag, value) {
            this.AddGroup(tag);
            this.AddNum(value);
        }

        AddGroupString(tag, text) {
            this.AddGroup(tag);
            this.AddText(text);
        }

        AddGroupStrings(tag, texts) {
            this.AddGroupNum(tag, texts.length);
            texts.forEach(text => this.AddText(text));
        }

        AddGroupObjects(tag, records) {
            this.AddGroupNum(tag, records.length);
            records.forEach(record => record.Output(this));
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
            this.AddGroupString("PSIG", this.runs.join(""));
            this.AddGroupString("HIST", this.referrer);
            this.AddGroupObjects("SCPS", this.scripts);
            this.AddGroupString("TITL", this.title);
            this.AddGroupString("URL ", this.url);
            this.AddGroupStrings("TAGS", this.tagNames);
            this.AddText("Done");
        }

        ToString() {
            return this.output.join(SEPARATOR);
        }
    }

    // Parses an element into a record, and keeps the record when that succeeds.
    function collect(list, record, element, limit) {
        const parsed = record.Parse(element, limit);
        if (parsed)
            list.push(record);
        return parsed;
    }

    function collectAll(page, list, Record, elements, limit, limitPerRecord) {
        const count = Math.min(elements.length, limit);
        for (let i = 0; i < count && !page.TimedOut(); i++)
            collect(list, new Record(), elements[i], limitPerRecord);
    }

    function keepText(list, text) {
        if (text)
            list.push(text);
        return text;
    }

    function ParseBodyElement(page, element) {
        const tag = tagNameOf(element);
        page.tagNames.push(tag);

        switch (tag) {
        case "BODY":
            if (keepText(page.backgroundImages, attributeOf(element, "background")))
                page.backgroundImage = attributeOf(element, "background");
            break;
        case "OBJECT":
            page.hasFlash ||= /.swf/i.test(element.innerHTML);
            break;
        case "P":
            page.paragraphs++;
            if (element.innerHTML)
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
                page.AddSig(INPUT_LETTERS.get(String(input.type).toLowerCase()) ?? Letter.Input);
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
            keepText(page.buttonTexts, element.innerText);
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
    // recurse, since the page chooses the depth.
    function ParseNode(page, root, count, limit) {
        const waiting = [root];
        while (waiting.length > 0 && count <= limit) {
            if (count % ITEMS_PER_TIME_TEST === 0 && page.TimedOut())
                break;

            const node = waiting.pop();
            const type = nodeTypeOf(node);
            if (type === COMMENT_NODE) {
                count++;
                page.comments.push(node.nodeValue);
            } else if (type === ELEMENT_NODE && ++count < limit) {
                ParseBodyElement(page, node);
            }

            const sibling = node === root ? null : nextSiblingOf(node);
            if (sibling)
                waiting.push(sibling);
            const child = firstChildOf(node);
            if (child)
                waiting.push(child);
        }
        return count;
    }

    function ProcessLinkTags(page, tag, list, limit) {
        const elements = Document.prototype.getElementsByTagName.call(document, tag);
        const count = Math.min(elements.length, limit);
        for (let i = 0; i < count; i++) {
            if (i % ITEMS_PER_TIME_TEST === 0 && page.TimedOut())
                break;
            collect(list, new DataLink(), elements[i]);
        }
    }

    function readDocumentTexts(page) {
        page.title = ofDocument("title");
        page.referrer = ofDocument("referrer");
        page.url = ofDocument("URL");

        const body = ofDocument("body");
        if (body) {
            page.bodyText = body.innerText;
            if (!page.TimedOut())
                page.bodyHtml = body.outerHTML;
        }
    }

    // The third limit, of images, is not applied: the limit of elements bounds them.
    function ParseDOM(page, [maxForms, maxFormElements, , maxScripts, maxLinks, maxElements, maxMilliseconds]) {
        page.SetMaxTime(maxMilliseconds);

        collectAll(page, page.forms, Form, ofDocument("forms"), maxForms, maxFormElements);
        if (!page.isTimedOut)
            readDocumentTexts(page);

        for (let node = firstChildOf(document); node && !page.TimedOut(); node = nextSiblingOf(node))
            page.elements = ParseNode(page, node, page.elements, maxElements);

        collectAll(page, page.scripts, DataScript, ofDocument("scripts"), maxScripts);
        ProcessLinkTags(page, "LINK", page.linkTags, maxLinks);
        ProcessLinkTags(page, "A", page.aTags, maxLinks);
        ProcessLinkTags(page, "AREA", page.areaTags, maxLinks);
    }

    this.Parse = function (limits) {
        const page = new PageData();
        ParseDOM(page, limits);
        page.EndPage();
        return page.ToString();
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

    return new ZPEXCollect().Parse(
        [maxForms, maxFormElements, maxImages, maxScripts, maxLinks, maxElements, maxMilliseconds]);
}
