/*
 * Checks the recorder's start and stop rules and the file written from what it records. A
 * ZQXRecordToFile registers itself as the recorder's observer, takes samples through Data, and on
 * destruction stops the recorder, detaches itself and writes the file. The tests therefore close
 * an inner scope before they read the path. No real input is needed, since samples are handed in
 * directly.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "ZQXRecorder.h"

namespace {

TEST(ZQXAudioRecorderiPhone, StateRules) {
    ZQXAudioRecorderiPhone* rec = ZQXAudioRecorderiPhone::Create();
    ZQXAUDIOFORMAT fmt{0, 0, 8000, 8000, 1};
    EXPECT_EQ(rec->Init(&fmt), 0);
    EXPECT_EQ(rec->iBufferLen, 8000);
    short* first = rec->lpBuffers[0];
    ZQXAUDIOFORMAT other{0, 0, 8000, 100, 1};
    // A second Init is refused and must keep the first buffers, so both the address and the length
    // of 8000 are compared.
    EXPECT_EQ(rec->Init(&other), -1);
    EXPECT_EQ(rec->lpBuffers[0], first);
    EXPECT_EQ(rec->iBufferLen, 8000);

    EXPECT_EQ(rec->Stop(), -1); // not running
    EXPECT_EQ(rec->Start(nullptr), 0);
    EXPECT_EQ(rec->Start(nullptr), -1);
    EXPECT_EQ(rec->Stop(), 0);
    EXPECT_EQ(rec->Stop(), -1);
    rec->Release();

    ZQXAudioRecorderiPhone* bare = ZQXAudioRecorderiPhone::Create();
    EXPECT_EQ(bare->Init(nullptr), -1);
    bare->Release();
}

TEST(ZQXRecordToFile, WritesTheMagicEvenWithoutData) {
    TempDir dir;
    const std::string path = dir / "rec.amr";
    ZQXAudioRecorderiPhone* rec = ZQXAudioRecorderiPhone::Create();
    {
        ZQXRecordToFile file(ZQXString(path.c_str()), rec);
        file.StartRecord();
        EXPECT_EQ(rec->iRunning, 1);
        EXPECT_EQ(rec->lpObserver, &file);
        // Four samples do not make a 20 ms frame: nothing is written for
        // them.
        const short samples[4] = {1, 2, 3, 4};
        // The length is given in bytes, so this passes 8; a 20 ms frame at 8000 Hz takes 160
        // samples, or 320 bytes.
        file.Data(samples, sizeof samples);
        file.StopRecord();
        EXPECT_EQ(rec->iRunning, 0);
        // Recording is started again so that the destructor meets a running recorder.
        file.StartRecord();
    } // the destructor stops the recorder and writes the file
    EXPECT_EQ(rec->iRunning, 0);
    EXPECT_EQ(rec->lpObserver, nullptr);
    EXPECT_EQ(TempDir::Read(path), "#!AMR\n");
    rec->Release();
}

struct OtherRecorder : ZQXAudioRecorder {
    int Init(ZQXAUDIOFORMAT*) override { return 0; }
    void Free() override {}
    void Releasei() override { delete this; }
};

TEST(ZQXRecordToFile, WorksWithoutAUsableRecorder) {
    TempDir dir;
    OtherRecorder other;
    // With no recorder, or one of another type, start and stop do nothing harmful and the file
    // still gets its header.
    for (ZQXAudioRecorder* rec :
         {static_cast<ZQXAudioRecorder*>(nullptr), static_cast<ZQXAudioRecorder*>(&other)}) {
        const std::string path = dir / "r.amr";
        {
            ZQXRecordToFile file(ZQXString(path.c_str()), rec);
            file.StartRecord();
            file.StopRecord();
        }
        EXPECT_EQ(TempDir::Read(path), "#!AMR\n");
    }
    // A path that cannot be written leaves nothing behind and does not fail.
    { ZQXRecordToFile file(ZQXString((dir / "missing/r.amr").c_str()), nullptr); }
    EXPECT_EQ(TempDir::Read(dir / "missing/r.amr"), "");
}

} // namespace
