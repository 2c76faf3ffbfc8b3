#pragma once

namespace zoobrix {

struct FrameSize
{
    int width = 0;
    int height = 0;

    bool operator==(const FrameSize&) const = default;
};

// The browser frame's place on the browser page, in pixels from the page's top left corner.
struct FrameRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const FrameRect&) const = default;
};

// The sizing of the resizable browser frame on the browser page. The frame fills the page and follows
// its size until it is given a smaller size (a favourite, a pop-up, a drag of its edges) or a page has
// finished; it is kept at least 80 × 60, no larger than the page, and centred on the page.
class FrameGeometry
{
public:
    static constexpr int minWidth = 80;
    static constexpr int minHeight = 60;
    static constexpr int borderWidth = 5;

    explicit FrameGeometry(FrameSize page = {});

    // The frame was resized to width × height: the frame stops following the page when it is smaller
    // than the page either way; then the size is kept within the page and the minimum, frameGap is
    // taken from the frame's top before the change, and the frame is centred.
    const FrameRect& resize(int width, int height);

    // The browser page got a new size. A frame that follows the page fills it. Otherwise, with a
    // frameGap other than 0 the frame's height becomes the page's height − 1 when the page has become
    // lower than the frame, else stays; with a frameGap of 0 it becomes the page's height. The result is
    // then sized as by resize, so the frame stays centred.
    const FrameRect& pageResized(FrameSize page);

    // The page's full width and height (a double click on the frame, a navigation control).
    const FrameRect& fillPage();

    // The frame no longer follows the page's size (every finished page).
    void stopFollowingPage() { m_followsPage = false; }

    const FrameRect& frame() const { return m_frame; }
    FrameSize page() const { return m_page; }
    bool followsPage() const { return m_followsPage; }
    int frameGap() const { return m_frameGap; }

    // space / 2 rounded to the nearest integer, halves to even.
    static int halfRoundedToEven(int space);

private:
    FrameSize m_page;
    FrameRect m_frame;
    bool m_followsPage = true;
    int m_frameGap = 0;
};

} // namespace zoobrix
