/*
 * jsperanto: translation from a dictionary object, as a jQuery plug-in.
 *
 *   $.jsperanto.init(callback, { dictionary: dict })  selects dict and runs callback at once
 *   $.t(key, values)                                    translates a dotted key
 *
 * A text may hold placeholders "__name__", replaced by values[name], and references
 * "$t(other.key)", replaced by the translation of that key with the same values.
 * A missing key, a group or an empty text translates to the key itself.
 */
(function ($) {
    "use strict";

    var options = {
        interpolationPrefix: "__",
        interpolationSuffix: "__",
        reusePrefix: "$t(",
        reuseSuffix: ")",
        // Bounds the "$t()" replacements of one translation, nested references included,
        // so that a text referring to itself cannot recurse without end.
        maxRecursion: 50
    };

    var dictionary = null;
    var replacementCount = 0;

    function lookUp(dottedKey) {
        var parts = String(dottedKey).split(".");
        var value = dictionary;
        for (var i = 0; i < parts.length; i++) {
            if (value === null || typeof value !== "object" ||
                !Object.prototype.hasOwnProperty.call(value, parts[i])) {
                return undefined;
            }
            value = value[parts[i]];
        }
        return value;
    }

    function replaceAll(text, search, replacement) {
        return text.split(search).join(replacement);
    }

    function applyReplacements(text, values) {
        for (var name in values) {
            if (Object.prototype.hasOwnProperty.call(values, name)) {
                text = replaceAll(text, options.interpolationPrefix + name + options.interpolationSuffix,
                    String(values[name]));
            }
        }
        return text;
    }

    function applyReuse(text, values) {
        var searchFrom = 0;
        for (;;) {
            var opening = text.indexOf(options.reusePrefix, searchFrom);
            if (opening === -1) {
                break;
            }
            var closing = text.indexOf(options.reuseSuffix, opening + options.reusePrefix.length);
            if (closing === -1) {
                break;
            }
            if (replacementCount >= options.maxRecursion) {
                break;
            }
            replacementCount++;
            var key = text.substring(opening + options.reusePrefix.length, closing);
            var translated = translateKey(key, values);
            text = text.substring(0, opening) + translated + text.substring(closing + options.reuseSuffix.length);
            // The inserted text has had its own references replaced by the nested translation.
            searchFrom = opening + translated.length;
        }
        return text;
    }

    function translateKey(dottedKey, values) {
        var value = lookUp(dottedKey);
        if (typeof value !== "string" || value === "") {
            return String(dottedKey);
        }
        return applyReuse(applyReplacements(value, values || {}), values);
    }

    function translate(dottedKey, values) {
        replacementCount = 0;
        return translateKey(dottedKey, values);
    }

    $.jsperanto = {
        init: function (callback, initOptions) {
            dictionary = (initOptions && initOptions.dictionary) || null;
            $.t = translate;
            if (typeof callback === "function") {
                callback(translate);
            }
        },
        translate: function (dottedKey, values) {
            return translate(dottedKey, values);
        }
    };
})(jQuery);
