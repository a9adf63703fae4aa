// The chat panel beside the board: the program prepares it for a game
// with both players, then adds the lines (showChat), and the player's own
// lines go to the program (cef.uiapp.chatTyped). Every text is put in as
// text, never as markup.

// The players by seat: [first, second], each {name, color}.
var chatPlayers = [ {name : '', color : 0}, {name : '', color : 0} ];

// The most a line may hold, in bytes of UTF-8: the program sends no more.
var cChatLineBytes = 141;

function chatPlayerBox(seat, name, avatarUrl, colorImage, color) {
    var box = showPlayerColor($('#ChatPlayer' + seat).empty(), seat === 1, color);
    box.append($('<img class="ChatAvatar" alt="">').attr('src', avatarUrl));
    box.append(avatarColorLayer('ChatAvatarColor', colorImage, box.attr('data-color-value')));
    box.append($('<span class="ChatName"></span>').text(name));
}

// Both players' names, avatar addresses, avatars' colour images and colour
// indices; justOpened is 0 when the game was just opened, 1 after a
// rebuild of the games list. A game just opened starts with no lines.
function prepChat(firstName, firstAvatar, firstColorImage, firstColor, secondName, secondAvatar,
                  secondColorImage, secondColor, afterRebuild) {
    chatPlayers =
        [ {name : firstName, color : firstColor}, {name : secondName, color : secondColor} ];
    $('#ChatPlayers').show();
    $('#ChatInput').prop('disabled', false);
    chatPlayerBox(1, firstName, firstAvatar, firstColorImage, firstColor);
    chatPlayerBox(2, secondName, secondAvatar, secondColorImage, secondColor);
    if (!afterRebuild)
        $('#ChatText').empty();
}

// One line at the bottom: side "1" marks the first player's lines, "0" the
// second's.
function showChat(side, text) {
    var player = chatPlayers[side === '1' || side === 1 ? 0 : 1];
    var line =
        $('<div class="ChatLine"></div>').addClass(side === '1' || side === 1 ? 'Side1' : 'Side0');
    line.append($('<span class="ChatFrom"></span>').text(player.name ? player.name + ': ' : ''));
    line.append($('<span class="ChatLineText"></span>').text(text));
    $('#ChatText').append(line);
}

// The service did not store a line the player sent: the player's last
// line of that text says so, and the text comes back to the input when it
// is empty, to be sent again.
function chatNotSent(text) {
    var note = $('<span class="ChatNotSentNote"></span>').text(' ' + pageText('(not sent)'));
    var line = $('#ChatText .ChatLine').not('.ChatNotSent').filter(function() {
        return $(this).find('.ChatLineText').text() === text;
    }).last();
    if (!line.length) {
        line = $('<div class="ChatLine"></div>');
        line.append($('<span class="ChatLineText"></span>').text(text));
        $('#ChatText').append(line);
    }
    line.addClass('ChatNotSent').append(note);
    var input = $('#ChatInput');
    if (!input.prop('disabled') && String(input.val()) === '') {
        input.val(text);
        chatInputChanged();
    }
}

// The text cut to the line's bytes of UTF-8, at a whole character, and
// the bytes it holds: {text, bytes}.
function chatLineFitted(text) {
    var bytes = 0;
    var out = '';
    for (var i = 0; i < text.length;) {
        var code = text.codePointAt(i);
        var size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (bytes + size > cChatLineBytes)
            break;
        bytes += size;
        var units = code > 0xFFFF ? 2 : 1;
        out += text.substr(i, units);
        i += units;
    }
    return {text : out, bytes : bytes};
}

// With fewer bytes left than this, the input shows how many remain.
var cChatRoomShown = 20;

// The room left in the line, shown near its end; cut marks an input that
// just refused what did not fit (a paste, a key at the end), so that
// nothing typed goes without the player seeing it.
function showChatRoom(bytes, cut) {
    var left = cChatLineBytes - bytes;
    $('#ChatRoom').text(String(left)).toggle(left < cChatRoomShown);
    $('#ChatInput').toggleClass('ChatFull', !!cut);
}

// The input holds no more than a line sends.
function chatInputChanged() {
    var input = $('#ChatInput');
    var text = String(input.val());
    var fitted = chatLineFitted(text);
    if (fitted.text !== text)
        input.val(fitted.text);
    showChatRoom(fitted.bytes, fitted.text !== text);
}

// No game, no chat: the panel forgets the last game's players and lines,
// and takes no input until a game's chat is prepared again (a disabled
// input is not shown: GameLayout.css).
function clearChat() {
    $('#ChatText').empty();
    $('#ChatPlayers').hide().children().empty();
    $('#ChatInput').val('');
    showChatRoom(0, false);
    $('#ChatInput').prop('disabled', true).blur();
}

// Enter sends what was typed.
function chatKeyDown(event) {
    if (event.key !== 'Enter' && event.keyCode !== 13)
        return;
    var input = $('#ChatInput');
    var text = input.val();
    input.val('');
    showChatRoom(0, false);
    var uiapp = (window.cef && window.cef.uiapp) ? window.cef.uiapp : null;
    if (uiapp && text)
        uiapp.chatTyped(text);
}

$(function() {
    $('#ChatInput').removeAttr('maxlength').on('keydown', chatKeyDown).on('input', chatInputChanged);
    clearChat();
    // Back closes the game, and its chat with it.
    $(document).on('click', '#GameBackButton', clearChat);
});
