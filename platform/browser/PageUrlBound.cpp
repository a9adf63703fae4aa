/*
 * Builds the bounding script as text, splicing in kSchemeMaxUrlBytes as a number and
 * kRefusedUrlAddress between single quotes. The script replaces XMLHttpRequest.prototype.open,
 * window.fetch and Element.prototype.setAttribute, plus the setters of the listed element
 * properties. Each replacement passes the address through bounded before calling the saved
 * original with the remaining arguments as given. A property with no own setter on its prototype
 * is left as it is, and a wrapped property keeps its original getter.
 */
#include "platform/browser/PageUrlBound.h"

#include "platform/browser/ClientHandler.h"

// tooLong skips the count when the text is short enough: at most nine per unit, text of no more
// than bound/9 units can never exceed the bound. Text of more than bound units always does, since
// each unit counts at least one. Between those it adds 1, 3 or 9 per UTF-16 unit: "a b" counts 5,
// "é" counts 9, and a character beyond U+FFFF counts 18 as two units.
std::string pageUrlBoundScript() {
    // bounded measures a Request by its url and hands on either the Request itself or the refused
    // address. Null and undefined pass unchanged, so the originals treat them as they would.
    // Anything else is converted with String, and the converted text is what goes on. Attribute
    // names match without regard to case.
    return R"JS((function () {
  var bound = )JS" + std::to_string(kSchemeMaxUrlBytes) + R"JS(, refused = ')JS" +
           kRefusedUrlAddress + R"JS(';
  // The length of the text once escaped as an address: a character the
  // parser escapes counts three, one beyond ASCII nine (at most).
  function tooLong(text) {
    if (text.length <= bound / 9) return false;
    if (text.length > bound) return true;
    var length = 0;
    for (var i = 0; i < text.length; i++) {
      var c = text.charCodeAt(i);
      length += c > 127 ? 9 : (c <= 32 || c === 127 || '"<>`{}|\\^'.indexOf(text[i]) >= 0) ? 3 : 1;
    }
    return length > bound;
  }
  function bounded(address) {
    if (address instanceof Request) return tooLong(address.url) ? refused : address;
    if (address === null || address === undefined) return address;
    var text = String(address);
    return tooLong(text) ? refused : text;
  }
  var open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, address) {
    var args = Array.prototype.slice.call(arguments);
    if (args.length > 1) args[1] = bounded(address);
    return open.apply(this, args);
  };
  var fetchFunction = window.fetch;
  window.fetch = function (address) {
    var args = Array.prototype.slice.call(arguments);
    if (args.length > 0) args[0] = bounded(address);
    return fetchFunction.apply(this, args);
  };
  var named = { src: 1, href: 1, data: 1, poster: 1, srcset: 1 };
  var setAttribute = Element.prototype.setAttribute;
  Element.prototype.setAttribute = function (name, value) {
    if (arguments.length > 1 && named[String(name).toLowerCase()] === 1)
      return setAttribute.call(this, name, bounded(value));
    return setAttribute.apply(this, arguments);
  };
  [[HTMLImageElement, 'src'], [HTMLImageElement, 'srcset'], [HTMLScriptElement, 'src'],
   [HTMLMediaElement, 'src'], [HTMLVideoElement, 'poster'], [HTMLSourceElement, 'src'],
   [HTMLSourceElement, 'srcset'], [HTMLTrackElement, 'src'], [HTMLIFrameElement, 'src'],
   [HTMLEmbedElement, 'src'], [HTMLInputElement, 'src'], [HTMLObjectElement, 'data'],
   [HTMLLinkElement, 'href'], [HTMLAnchorElement, 'href']].forEach(function (entry) {
    var prototype = entry[0].prototype;
    var property = Object.getOwnPropertyDescriptor(prototype, entry[1]);
    if (!property || !property.set) return;
    Object.defineProperty(prototype, entry[1], {
      get: property.get,
      set: function (value) { property.set.call(this, bounded(value)); },
      configurable: true, enumerable: property.enumerable
    });
  });
})();
)JS";
}
