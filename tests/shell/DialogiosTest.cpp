#include "Dialogios.h"
#include "PlatformDialogAnswers.h"
#include "PlatformImageWriter.h"
#include "TempDir.h"
#include "ZQXLogCapture.h"
#include "ZQXMemBudget.h"
#include "ZQXPictureRead.h"
#include "ZQXMainThread.h"

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <thread>

#include <pthread.h>
#include <time.h>

namespace {

// A main thread of its own: runs the posted builders until stopped.
class MainThreadStandIn {
public:
    explicit MainThreadStandIn(ZQXMainThread& queue) : queue_(queue) {
        // Started in the body, when the queue reference, the stop flag and the thread member are
        // already initialised, because the loop uses the first two at once.
        thread_ = std::thread([this] {
            // The flag is read again after each RunPending call, whose short limit keeps an idle
            // loop from sleeping long past a stop.
            while (!stop_.load())
                queue_.RunPending(5);
        });
    }
    // The CPU time the stand-in has used so far, in microseconds.
    int64_t CpuMicros() {
        clockid_t clock;
        timespec t{};
        if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
        // Whole microseconds, the rest cut off: 2 s and 345678 ns give 2000345.
        return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    }
    ~MainThreadStandIn() {
        stop_.store(true);
        queue_.Wake();
        thread_.join();
        queue_.Discard();
    }

private:
    ZQXMainThread& queue_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class DialogiosTest : public ::testing::Test {
protected:
    void SetUp() override { dialog = Dialogios::Create(); }
    void TearDown() override {
        // The presenter points at the fixture's own queue and answers, which die with the fixture,
        // so it is taken away before the instance is released.
        Dialogios::SetPresenter(nullptr, nullptr);
        dialog->Release();
    }
    // Takes one line per dialog, in the order they are shown: the button's index, then a space and
    // the text if there is one. "1 hunter2" gives code 1 and the text hunter2. A line that does
    // not parse leaves this helper before any presenter is set.
    void Answer(const std::string& lines) {
        ASSERT_EQ(answers.Parse(lines, "answers"), 0);
        Dialogios::SetPresenter(&queue, &answers);
    }

    Dialogios* dialog = nullptr;
    ZQXMainThread queue;
    PlatformDialogAnswers answers;
};

} // namespace

TEST_F(DialogiosTest, ButtonsGiveTheirIndexAndTextStaysWhateverTheButton) {
    Answer("0\n1\n0\n0 typed then cancelled\n1 \n1 hunter2\n");
    MainThreadStandIn main(queue);

    dialog->showAlertDialog("hello");
    EXPECT_EQ(dialog->dlgExitCode(), 0);
    dialog->showPromptDialog("sure?");
    EXPECT_EQ(dialog->dlgExitCode(), 1);
    dialog->showPromptDialog("sure?");
    EXPECT_EQ(dialog->dlgExitCode(), 0);

    // The three button dialogs above leave the text null; it takes an input dialog to set it.
    EXPECT_EQ(dialog->text(), nullptr);
    dialog->showInputDialog("Name", "initial");
    EXPECT_EQ(dialog->dlgExitCode(), 0);
    ASSERT_NE(dialog->text(), nullptr);
    EXPECT_EQ(*dialog->text(), "typed then cancelled");

    // The answer here is "1 " with nothing after the space, so the text becomes empty: neither
    // "initial" nor the text of the dialog before it survives.
    dialog->showInputDialog("Name", "initial");
    EXPECT_EQ(dialog->dlgExitCode(), 1);
    EXPECT_EQ(*dialog->text(), "");

    dialog->showPasswordDialog("Password");
    EXPECT_EQ(dialog->dlgExitCode(), 1);
    EXPECT_EQ(*dialog->password(), "hunter2");
    EXPECT_EQ(dialog->getDlgCount(), 6);
}

TEST_F(DialogiosTest, UnansweredDialogIsDismissedWithCodeZero) {
    Answer("1\n");
    MainThreadStandIn main(queue);
    dialog->showPromptDialog("first");
    EXPECT_EQ(dialog->dlgExitCode(), 1);
    // The code was 1 just before, so a 0 now comes from this dialog and is not left over.
    dialog->showPromptDialog("no line left for this one");
    EXPECT_EQ(dialog->dlgExitCode(), 0);
}

TEST_F(DialogiosTest, WithoutPresenterNothingWaits) {
    dialog->showPromptDialog("nobody answers");
    EXPECT_EQ(dialog->dlgExitCode(), 0);
}

namespace {

// A dialog the user never answers, until the test lets it go.
class HangingPresenter : public PlatformDialogs {
public:
    PlatformDialogAnswer Show(const PlatformDialogRequest&) override {
        std::unique_lock<std::mutex> hold(lock_);
        shown_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return released_; });
        return PlatformDialogAnswer();
    }
    void WaitShown() {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return shown_; });
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool shown_ = false;
    bool released_ = false;
};

} // namespace

TEST_F(DialogiosTest, ExitReleasesAWaitingThreadAndRefusesLaterDialogs) {
    HangingPresenter hanging;
    Dialogios::SetPresenter(&queue, &hanging);
    std::atomic<bool> returned{false};
    std::thread engine([&] {
        dialog->showPromptDialog("stuck");
        returned.store(true);
    });
    // This thread gets stuck inside Show, as a main thread with an open dialog would, so the
    // engine thread cannot be freed by an answer.
    std::thread main([&] { queue.RunPending(10000); });
    hanging.WaitShown(); // the dialog is up and nobody answers it
    EXPECT_FALSE(returned.load());
    Dialogios::onAppExit();
    engine.join();
    EXPECT_TRUE(returned.load());
    // Let go only after the engine thread has been joined, which proves that the exit notice freed
    // it. Without this call main.join() would not return.
    hanging.Release();
    main.join();

    EXPECT_FALSE(Dialogios::beginDialog());
    int before = dialog->getDlgCount();
    dialog->showAlertDialog("refused");
    // A refused dialog posts nothing, so the queue has nothing to run and the count below stays as
    // it was.
    EXPECT_EQ(queue.RunPending(0), 0);
    EXPECT_EQ(dialog->getDlgCount(), before);
}

// A dialog refused (the window was closed) leaves the previous outcome,
// but a password typed for one caller never answers another.
TEST_F(DialogiosTest, APasswordNeverAnswersAnotherCaller) {
    Answer("1 hunter2\n");
    {
        MainThreadStandIn main(queue);
        dialog->showPasswordDialog("Password");
        ASSERT_NE(dialog->password(), nullptr);
        EXPECT_EQ(*dialog->password(), "hunter2");
    }
    Dialogios::onAppExit();
    dialog->showInputDialog("Name", "");
    EXPECT_EQ(dialog->dlgExitCode(), 1) << "the previous outcome stays";
    EXPECT_EQ(dialog->text(), nullptr);
    dialog->showPasswordDialog("Password again");
    EXPECT_EQ(dialog->password(), nullptr);
}

TEST_F(DialogiosTest, ExitNoticeBeforeTheWaitIsNotLost) {
    // The gate is opened, then the exit notice comes before anyone waits.
    ASSERT_TRUE(Dialogios::beginDialog());
    std::thread exiting([] { Dialogios::onAppExit(); });
    // The exit notice may come before or during this wait, depending on how the threads run; both
    // orders must end it.
    Dialogios::endDialog(); // must return, not wait for a broadcast already sent
    exiting.join();
    EXPECT_FALSE(Dialogios::beginDialog());
}

TEST_F(DialogiosTest, CloseBeforeWaitIsNotLost) {
    ASSERT_TRUE(Dialogios::beginDialog());
    std::thread closer([] { Dialogios::closeDialog(); });
    Dialogios::endDialog();
    closer.join();
    // Unlike onAppExit, a close is used up by the dialog it ends, so a second round of open, close
    // and wait must work as the first did.
    ASSERT_TRUE(Dialogios::beginDialog()); // not exiting: the gate opens again
    std::thread second([] { Dialogios::closeDialog(); });
    Dialogios::endDialog();
    second.join();
}

// A second dialog while one is open is refused at once, whether it is asked
// from another thread or from the one that holds the gate; once the first
// has ended the gate opens again.
TEST_F(DialogiosTest, SecondDialogWhileOneIsOpenIsRefusedAtOnce) {
    ASSERT_TRUE(Dialogios::beginDialog());
    // Starts at -1, so a thread that stored nothing is told apart from a refusal (0) and an
    // admission (1).
    std::atomic<int> other{-1};
    std::thread asker([&] { other.store(Dialogios::beginDialog() ? 1 : 0); });
    asker.join(); // returns: it never waits for the gate
    EXPECT_EQ(other.load(), 0);
    EXPECT_FALSE(Dialogios::beginDialog());
    // With a presenter in place, the refusal below can only come from the gate being held, not
    // from there being nobody to show the dialog.
    Dialogios::SetPresenter(&queue, &answers);
    int before = dialog->getDlgCount();
    dialog->showAlertDialog("refused while another is open");
    EXPECT_EQ(queue.RunPending(0), 0);
    EXPECT_EQ(dialog->getDlgCount(), before);
    std::thread closer([] { Dialogios::closeDialog(); });
    Dialogios::endDialog();
    closer.join();
    EXPECT_TRUE(Dialogios::beginDialog());
    // Closing first on the same thread is what lets endDialog return, since no other thread is
    // left to close this dialog.
    Dialogios::closeDialog();
    Dialogios::endDialog();
}

TEST_F(DialogiosTest, ClassMessagesRefuseWithoutInstance) {
    dialog->Release();
    EXPECT_EQ(Dialogios::Instance(), nullptr);
    EXPECT_FALSE(Dialogios::beginDialog());
    // With no instance there is nothing to wait for or to notify; these two calls need only
    // return.
    Dialogios::endDialog();
    Dialogios::onAppExit();
    // TearDown releases the instance through this pointer, so the test must put a new one back.
    dialog = Dialogios::Create();
}

TEST_F(DialogiosTest, CameraIsUnavailable) {
    Answer("1\n");
    MainThreadStandIn main(queue);
    dialog->showPromptDialog("set the code to 1");
    ASSERT_EQ(dialog->dlgExitCode(), 1);
    TempDir dir;
    dialog->showCameraDialog(dir / "cam.jpg");
    EXPECT_EQ(dialog->dlgExitCode(), 0);
    EXPECT_EQ(TempDir::Read(dir / "cam.jpg"), "");
}

namespace {

// Reads the header only, which is enough for the size. Returns false and leaves w and h alone when
// the file cannot be opened.
bool JpegSize(const std::string& path, int& w, int& h) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    // The error manager must be in place before jpeg_create_decompress, which already reports its
    // errors through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, f);
    bool ok = jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK;
    w = int(info.image_width);
    h = int(info.image_height);
    jpeg_destroy_decompress(&info);
    std::fclose(f);
    return ok;
}

} // namespace

TEST_F(DialogiosTest, ChosenPictureIsWrittenAs640x480Jpeg) {
    TempDir dir;
    const std::string picture = dir / "picked.png";
    std::vector<uint8_t> rgba(size_t(100) * 50 * 4, 200);
    ASSERT_EQ(PlatformImageWriter::WritePng(picture, 100, 50, rgba, nullptr), 0);
    // The / binds tighter than the +, so each path is joined before the line is put together. The
    // three lines answer the three dialogs below in turn.
    Answer("1 " + picture + "\n1 " + dir / "missing.png" + "\n0\n");
    MainThreadStandIn main(queue);

    dialog->showOpenImageDialog(dir / "photo.jpg");
    EXPECT_EQ(dialog->dlgExitCode(), 1);
    int w = 0, h = 0;
    ASSERT_TRUE(JpegSize(dir / "photo.jpg", w, h));
    // The picture is 100 x 50, twice as wide as high, yet the JPEG has the fixed 4:3 size.
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    dialog->showOpenImageDialog(dir / "second.jpg"); // no picture at that path
    // The button answered 1, but a picture that cannot be read turns the outcome into 0.
    EXPECT_EQ(dialog->dlgExitCode(), 0);
    EXPECT_EQ(TempDir::Read(dir / "second.jpg"), "");

    dialog->showOpenImageDialog(dir / "third.jpg"); // cancelled
    EXPECT_EQ(dialog->dlgExitCode(), 0);
}

// The picked picture is read and decoded on a worker: the main thread,
// which runs the chooser and every other window's events, spends on a
// large one well under what decoding it costs. One past the memory budget
// is refused with its line, and counts against the page that asked.
TEST_F(DialogiosTest, APickedPictureIsDecodedOffTheMainThread) {
    TempDir dir;
    const int side = 4096;
    std::vector<uint8_t> rgba(size_t(side) * side * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 3] = 255; // opaque red
    ASSERT_EQ(PlatformImageWriter::WritePng(dir / "big.png", side, side, rgba, nullptr), 0);
    // Swapping with an empty vector gives back the 64 MiB of pixels (4096 x 4096 x 4 bytes);
    // clear() would keep the capacity.
    std::vector<uint8_t>().swap(rgba);
    const std::string bytes = TempDir::Read(dir / "big.png");
    timespec t{};
    // Measures this thread's CPU time around a decode on this same thread, in the same unit as
    // CpuMicros, so the two figures can be compared.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    int64_t start = int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ZQXPictureRead::DecodeNow(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                          {8192, false, true}, w, h, pixels));
    std::vector<uint8_t>().swap(pixels);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    const int64_t decoding = int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000 - start;

    Answer("1 " + dir / "big.png" + "\n1 " + dir / "big.png" + "\n");
    MainThreadStandIn main(queue);
    start = main.CpuMicros();
    dialog->showOpenImageDialog(dir / "photo.jpg");
    const int64_t mainThread = main.CpuMicros() - start;
    EXPECT_EQ(dialog->dlgExitCode(), 1);
    int jw = 0, jh = 0;
    ASSERT_TRUE(JpegSize(dir / "photo.jpg", jw, jh));
    EXPECT_EQ(jw, 640);
    RecordProperty("decodingUs", static_cast<int>(decoding));
    RecordProperty("mainThreadUs", static_cast<int>(mainThread));
    EXPECT_LT(mainThread, decoding / 2) << "decoding " << decoding << " us, main thread " << mainThread << " us";

    LogCapture log;
    const int64_t limit = ZQXMemBudget::Limit();
    const unsigned refusals = ZQXMemBudget::Refusals();
    // Leaves room for 32 MiB beyond what is held now, half of the 64 MiB the picture takes at four
    // bytes a pixel, so the same file that just loaded is refused.
    ZQXMemBudget::SetLimit(ZQXMemBudget::HeldBytes() + (int64_t(32) << 20));
    dialog->showOpenImageDialog(dir / "second.jpg");
    // The limit is shared by the whole process, so it is put back before the checks.
    ZQXMemBudget::SetLimit(limit);
    EXPECT_EQ(dialog->dlgExitCode(), 0);
    EXPECT_EQ(TempDir::Read(dir / "second.jpg"), "");
    EXPECT_NE(log.Joined().find("big.png\" is not loaded for want of memory ("), std::string::npos) << log.Joined();
    EXPECT_EQ(ZQXMemBudget::Refusals(), refusals + 1);
}
