#pragma once

// How far the text of a one-line field is scrolled so that its caret stays
// in view as it is typed, edited and moved. The text moves only when the
// caret comes near an edge of the field, and then so that some text beside
// the caret shows too; it never leaves empty room after the text's end
// while there is text before the field's start to show instead.
class PlatformTextScroll {
public:
    // caret and textWidth in pixels from the text's start, width the room
    // the caret may stand in (the field's inner width less the caret's).
    // The scroll to draw with: the text starts that far left of the field.
    int Follow(int caret, int textWidth, int width);
    int Offset() const { return offset_; }
    // Back to the text's start (the edit ended or the field is new).
    void Reset() { offset_ = 0; }

private:
    int offset_ = 0;
};
