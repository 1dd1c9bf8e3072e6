// The asynchronous input box on this platform: typed into and answered on
// the main thread, drawn over the frame by the engine thread.
#include "GameGLView.h"

#include "PlatformKeys.h"
#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXShellText.h"
#include "ZQXFont.h"

namespace {

// The row is 480 points wide on the device: 320 for the field and 80 for
// each button. Here it spans the screen's width in the same proportions.
const int kRowPoints = 480;
const int kFieldPoints = 320;
const int kBtn2Points = 400;
const int kRowY = 128;
const int kRowH = 30;
const int kInset = 6;
const int kLabelPad = 3; // a label's room from its button's edges

const unsigned long kFieldColour = 0xFFFFFFFF, kInkColour = 0xFF202020, kEdgeColour = 0xFF2F80ED,
                    kButtonColour = 0xFFDCDCDC, kPressedColour = 0xFFB8C8E0, kButtonEdge = 0xFF808080;

bool Inside(const ZQXRect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

int TextWidth(ZQXFont* font, const ZQXString& text) {
    ZQXPoint size(0, 0);
    if (font && text.Len() > 0) font->GetStringExtent(text, size);
    return size.x;
}

// The label in the largest size from GameGLView::kBoxFontPx down that fits
// width; in the smallest, cut, when none does. The cut is found by adding
// up the letters' widths once, so a long title costs steps in proportion to
// its length, not to its square.
GameGLView::FittedLabel FitLabel(const GameGLView::FontOf& fontOf, const std::string& utf8, int width) {
    GameGLView::FittedLabel l;
    l.title = utf8;
    l.width = width;
    const ZQXString title = ZQXFromUtf8(utf8);
    ZQXFont* font = nullptr;
    for (int px = GameGLView::kBoxFontPx; px >= GameGLView::kMinLabelPx; --px) {
        font = fontOf(px);
        l.px = px;
        l.text = title;
        if (font && TextWidth(font, title) <= width) return l;
    }
    if (!font) return l;
    const ZQXString dots("...");
    int used = TextWidth(font, dots), n = 0;
    for (; n < title.Len(); ++n) {
        const int w = TextWidth(font, title.Mid(n, 1));
        if (used + w > width) break;
        used += w;
    }
    // Pairs of letters may draw narrower or wider together than apart.
    while (n > 0 && TextWidth(font, title.Left(n) + dots) > width)
        --n;
    l.text = title.Left(n) + dots;
    return l;
}

} // namespace

void GameGLView::BoxFrames(int screenW, ZQXRect& field, ZQXRect& btn1, ZQXRect& btn2) {
    const int x1 = screenW * kFieldPoints / kRowPoints, x2 = screenW * kBtn2Points / kRowPoints;
    field = ZQXRect(0, kRowY, x1, kRowH);
    btn1 = ZQXRect(x1, kRowY, x2 - x1, kRowH);
    btn2 = ZQXRect(x2, kRowY, screenW - x2, kRowH);
}

GameGLView::BoxPicture GameGLView::Picture() const {
    std::lock_guard<std::mutex> hold(iPictureLock);
    return iPicture;
}

void GameGLView::Publish() {
    BoxPicture p;
    if (textBox) {
        p.shown = true;
        p.text = iField.Text();
        p.cursor = iField.Cursor();
        p.btn1 = ZQXToUtf8(textBoxBtn->sText);
        p.btn2 = ZQXToUtf8(textBoxBtn2->sText);
        p.pressed = iPressed;
        p.blink.Restart(ZQXDate::NowTime());
        p.box = iBoxes;
        textBox->sText = ZQXFromUtf8(iField.Text());
    }
    std::lock_guard<std::mutex> hold(iPictureLock);
    iPicture = p;
}

bool GameGLView::BoxType(const std::string& utf8) {
    if (!textBox) return false;
    if (iField.Insert(utf8)) Publish();
    return true;
}

bool GameGLView::BoxKey(int code) {
    if (!textBox) return false;
    PlatformTextEdit::Key key;
    if (code == PlatformKeys::Enter) {
        onAsyncDlgBtn1(ZQXFromUtf8(iField.Text()));
        return true;
    }
    if (code == PlatformKeys::Escape) {
        onAsyncDlgBtn2();
        return true;
    }
    if (!PlatformKeys::EditKey(code, &key)) return false;
    iField.Apply(key);
    Publish();
    return true;
}

bool GameGLView::BoxPen(int phase, int x, int y, int screenW) {
    if (!textBox) return false;
    ZQXRect field, btn1, btn2;
    BoxFrames(screenW, field, btn1, btn2);
    const ZQXRect row(0, kRowY, screenW, kRowH);
    if (phase == 0) {
        if (!Inside(row, x, y)) return false;
        iPenHeld = true;
        iPressed = Inside(btn1, x, y) ? 0 : Inside(btn2, x, y) ? 1 : -1;
        if (iPressed < 0) iField.Apply(PlatformTextEdit::kEnd); // a tap on the field puts the caret last
        Publish();
        return true;
    }
    if (!iPenHeld) return false;
    if (phase == 1) return true;
    iPenHeld = false;
    const int pressed = iPressed;
    iPressed = -1;
    if (pressed == 0 && Inside(btn1, x, y))
        onAsyncDlgBtn1(ZQXFromUtf8(iField.Text()));
    else if (pressed == 1 && Inside(btn2, x, y))
        onAsyncDlgBtn2();
    else
        Publish();
    return true;
}

void GameGLView::DrawInputBox(ZQXCanvas* canvas, const FontOf& fontOf, int screenW) {
    const BoxPicture p = Picture();
    if (!p.shown || !canvas) return;
    ZQXFont* font = fontOf(kBoxFontPx);
    ZQXRect field, btn1, btn2;
    BoxFrames(screenW, field, btn1, btn2);
    ZQXRect saved;
    canvas->GetClip(saved);
    canvas->SetGlobalAlpha(65536);
    canvas->SetFont(font);
    const int lineH = font ? font->GetLineHeight() : 0;
    const int textY = kRowY + (kRowH - lineH) / 2;

    canvas->SetClip(field);
    canvas->SetDrawColor(kFieldColour);
    canvas->FillRect(field.x, field.y, field.width, field.height);
    canvas->SetDrawColor(kEdgeColour);
    canvas->DrawRect(field.x, field.y, field.width - 1, field.height - 1);
    const ZQXString text = ZQXFromUtf8(p.text);
    const int caret = TextWidth(font, ZQXFromUtf8(p.text.substr(0, p.cursor)));
    const int inner = field.width - 2 * kInset;
    if (p.box != iScrolledBox) {
        iBoxScroll.Reset();
        iScrolledBox = p.box;
    }
    // The clip below leaves the caret (one pixel) inner + 1 columns.
    const int scroll = iBoxScroll.Follow(caret, TextWidth(font, text), inner);
    canvas->SetClip(ZQXRect(field.x + kInset, field.y, inner + 1, field.height));
    canvas->SetDrawColor(kInkColour);
    canvas->DrawString(field.x + kInset - scroll, textY, text);
    if (p.blink.Shown(ZQXDate::NowTime())) canvas->FillRect(field.x + kInset + caret - scroll, textY, 1, lineH);

    const ZQXRect* buttons[2] = {&btn1, &btn2};
    const std::string* titles[2] = {&p.btn1, &p.btn2};
    for (int i = 0; i < 2; ++i) {
        const ZQXRect& b = *buttons[i];
        canvas->SetClip(b);
        canvas->SetDrawColor(p.pressed == i ? kPressedColour : kButtonColour);
        canvas->FillRect(b.x, b.y, b.width, b.height);
        canvas->SetDrawColor(kButtonEdge);
        canvas->DrawRect(b.x, b.y, b.width - 1, b.height - 1);
        // Fitted when the title or the button's width changes, not each frame.
        FittedLabel& label = iLabels[i];
        const int room = b.width - 2 * kLabelPad;
        if (label.width != room || label.title != *titles[i]) label = FitLabel(fontOf, *titles[i], room);
        ZQXFont* labelFont = label.px ? fontOf(label.px) : nullptr;
        if (!labelFont) continue;
        const int labelH = labelFont->GetLineHeight();
        canvas->SetFont(labelFont);
        canvas->SetDrawColor(kInkColour);
        canvas->DrawString(b.x + (b.width - TextWidth(labelFont, label.text)) / 2,
                           kRowY + (kRowH - labelH) / 2, label.text);
    }
    canvas->SetClip(saved);
}
