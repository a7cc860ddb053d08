// The firmware image: its bytes, its check, and Prepare Firmware's files and
// messages, including the failures that must leave an old image as it was.
#include "maintenance/firmware_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "../gui/scripted_prompter.h"
#include "../shared/temp_folder.h"

namespace {

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += {digits[b >> 4], digits[b & 15], ' '};
  }
  return out;
}

TEST(FirmwareImage, ChecksumLowByteFirstThenTheRawBytes) {
  struct Case {
    std::string raw;
    std::string image;
  } cases[] = {
      {"", std::string(2, '\0')},
      {"123456789",
       "\xC3\x31"
       "123456789"},
      {std::string("\0\xFF", 2), makeFirmwareImage(std::string("\0\xFF", 2))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(makeFirmwareImage(c.raw)), hex(c.image)) << hex(c.raw);
    EXPECT_TRUE(firmwareImageValid(makeFirmwareImage(c.raw))) << hex(c.raw);
  }
}

TEST(FirmwareImage, AnyChangedBodyByteOrTooShortFailsTheCheck) {
  const std::string image = makeFirmwareImage("firmware body \x01\x80\xFF");
  for (std::size_t i = 2; i < image.size(); ++i) {
    std::string damaged = image;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
    EXPECT_FALSE(firmwareImageValid(damaged)) << "byte " << i;
  }
  EXPECT_FALSE(firmwareImageValid(""));
  EXPECT_FALSE(firmwareImageValid(std::string(1, '\0')));
}

// Runs step in a thread and waits up to five seconds for it. A step that
// blocks on a named pipe is set free by opening the pipe's other end, and
// the test fails: nothing may wait on a pipe.
bool endsWithoutBlocking(const std::function<void()>& step, const std::vector<std::string>& pipes) {
  auto done = std::async(std::launch::async, step);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  for (const std::string& pipe : pipes) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  done.wait();
  return false;
}

struct PrepareTest : ::testing::Test {
  void SetUp() override {
    std::filesystem::create_directories(app + "/firmware");
    // An empty current folder: the folder beside the application is the one used.
    std::filesystem::current_path(work.path());
  }
  void TearDown() override { std::filesystem::current_path(before); }
  std::string raw() const { return app + "/firmware/vorn.b"; }
  std::string image() const { return app + "/firmware/vorn.bin"; }
  void expectError(const std::string& text) {
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0], text, "Error", prompts::Icon::Error);
  }
  // Every folder looked in, in order, for a look-up that found nothing.
  std::string searched() const {
    return work / "firmware" + "\n  " + app + "/firmware\n  " + app + "/../share/vorn/firmware";
  }

  const std::filesystem::path before = std::filesystem::current_path();
  TempFolder folder;
  const std::string app = folder / "bin";  // the application's folder
  TempFolder work;                         // the current folder
  ScriptedPrompter prompter;
};

const char* const NO_RAW = "Cannot open vorn.b\nMake sure the file exists\n";
const char* const NO_OUTFILE = "Cannot open outfile vorn.bin     \n";

TEST_F(PrepareTest, ImageBesideTheRawFileSilentlyAndTheSameTwice) {
  putFile(raw(), "123456789");
  const PrepareOutcome made = prepareFirmware(app);
  EXPECT_TRUE(prompter.asked.empty());
  EXPECT_EQ(made.result, PrepareResult::Done);
  EXPECT_EQ(made.imagePath, image());
  EXPECT_EQ(made.imageSize, 11u);
  EXPECT_EQ(madeText(made), "Firmware image " + image() + " made (11 bytes)");
  const std::string first = fileBytes(image());
  EXPECT_EQ(hex(first), hex("\xC3\x31"
                            "123456789"));
  prepareFirmware(app);
  EXPECT_EQ(fileBytes(image()), first);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(PrepareTest, CurrentFolderComesFirstAndGetsTheImage) {
  std::filesystem::create_directory(work / "firmware");
  putFile(work / "firmware/vorn.b", "");
  putFile(raw(), "beside the application");
  const PrepareOutcome made = prepareFirmware(app);
  EXPECT_EQ(made.imagePath, work / "firmware/vorn.bin");
  EXPECT_EQ(fileBytes(work / "firmware/vorn.bin"), std::string(2, '\0'));
  EXPECT_FALSE(std::filesystem::exists(image()));
}

// Prepare and Upgrade use one folder: the first that holds either file. An
// image alone in an earlier folder is the one Upgrade would send, so Prepare
// does not make its image elsewhere; it says where it looked.
TEST_F(PrepareTest, OneFolderForBothFirmwareCommands) {
  const struct {
    const char* what;
    std::vector<std::string> files;  // relative to the current folder or the application's
    std::string folderFound;
  } cases[] = {
      {"raw file beside the application", {"app:firmware/vorn.b"}, app + "/firmware"},
      {"image alone in the current folder",
       {"cwd:firmware/vorn.bin", "app:firmware/vorn.b"},
       work / "firmware"},
      {"image in the installed data folder",
       {"app:../share/vorn/firmware/vorn.bin"},
       app + "/../share/vorn/firmware"},
      {"nothing", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(work / "firmware");
    std::filesystem::remove_all(app + "/firmware");
    std::filesystem::remove_all(folder / "share");
    for (const std::string& file : c.files) {
      const std::string path =
          (file.rfind("app:", 0) == 0 ? app : work.path()) + "/" + file.substr(4);
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      putFile(path, "x");
    }
    const FirmwareFolder found = findFirmwareFolder(app);
    EXPECT_EQ(found.path, c.folderFound);
    EXPECT_EQ(found.imageFile(), c.folderFound.empty() ? "" : c.folderFound + "/vorn.bin");
    EXPECT_EQ(found.rawFile(), c.folderFound.empty() ? "" : c.folderFound + "/vorn.b");
  }
  // The image alone in the current folder: Prepare names the raw file it lacks.
  std::filesystem::create_directories(work / "firmware");
  std::filesystem::create_directories(app + "/firmware");
  putFile(work / "firmware/vorn.bin", "old image");
  putFile(raw(), "new");
  EXPECT_EQ(prepareFirmware(app).result, PrepareResult::NoRawFile);
  expectError(NO_RAW + work / "firmware/vorn.b: No such file or directory");
  EXPECT_EQ(fileBytes(work / "firmware/vorn.bin"), "old image");
  EXPECT_FALSE(std::filesystem::exists(image()));
}

TEST_F(PrepareTest, MissingRawFileIsToldAndLeavesTheImage) {
  putFile(image(), "old image");
  prepareFirmware(app);
  expectError(NO_RAW + raw() + ": No such file or directory");
  EXPECT_EQ(fileBytes(image()), "old image");

  // Neither file anywhere: every folder looked in is named.
  std::filesystem::remove(image());
  prompter.asked.clear();
  prepareFirmware(app);
  expectError(NO_RAW + ("Looked for firmware/vorn.b in:\n  " + searched()));
}

TEST_F(PrepareTest, ImageThatCannotBeWrittenIsToldWithTheReason) {
  // A folder in the image's place cannot be replaced by a file, even by root.
  putFile(raw(), "new");
  std::filesystem::create_directory(image());
  prepareFirmware(app);
  expectError(NO_OUTFILE + image() + ": Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(image()));
}

TEST_F(PrepareTest, FullDiskIsToldWithTheReasonAndLeavesTheOldImage) {
  // Writes beyond the file size limit fail as on a full disk, for root too.
  putFile(raw(), std::string(64 * 1024, 'f'));
  putFile(image(), "old image");
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const PrepareOutcome made = prepareFirmware(app);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(made.result, PrepareResult::ImageNotWritten);
  expectError(NO_OUTFILE + image() + ": File too large");
  EXPECT_EQ(fileBytes(image()), "old image");
}

TEST_F(PrepareTest, FilesThatAreNotRegularAreNeitherWaitedOnNorRead) {
  const std::string pipe = app + "/firmware/pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::function<void()> place;  // puts the files in the firmware folder
    std::string message;
  } cases[] = {
      {"raw file a pipe, no image: the folder is passed by",
       [&] { std::filesystem::create_symlink(pipe, raw()); },
       NO_RAW + ("Looked for firmware/vorn.b in:\n  " + searched())},
      {"raw file a pipe beside an image",
       [&] {
         std::filesystem::create_symlink(pipe, raw());
         putFile(image(), "old image");
       },
       NO_RAW + raw() + ": not a regular file"},
      {"raw file the null device beside an image",
       [&] {
         std::filesystem::create_symlink("/dev/null", raw());
         putFile(image(), "old image");
       },
       NO_RAW + raw() + ": not a regular file"},
      {"image a pipe",
       [&] {
         putFile(raw(), "new");
         std::filesystem::create_symlink(pipe, image());
       },
       NO_OUTFILE + image() + ": not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(raw());
    std::filesystem::remove(image());
    prompter.asked.clear();
    c.place();
    EXPECT_TRUE(endsWithoutBlocking([&] { prepareFirmware(app); }, {pipe}));
    expectError(c.message);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
  }
}

// Raw firmware beyond the bound (4 MiB) is refused from its size, before it
// is read; the largest accepted is made into its image. (Sparse files: they
// claim the size and take no room.)
TEST_F(PrepareTest, RawFileBeyondTheBoundIsRefusedBeforeReading) {
  for (const long long size : {(4LL << 20) + 1, 100LL << 30}) {
    SCOPED_TRACE(size);
    putFile(raw(), "");
    ASSERT_EQ(::truncate(raw().c_str(), size), 0);
    putFile(image(), "old image");
    prompter.asked.clear();
    EXPECT_EQ(prepareFirmware(app).result, PrepareResult::NoRawFile);
    expectError(NO_RAW + raw() + ": too large for a firmware image (" + std::to_string(size) +
                " bytes; at most 4194304)");
    EXPECT_EQ(fileBytes(image()), "old image");
  }
  putFile(raw(), "");
  ASSERT_EQ(::truncate(raw().c_str(), 4LL << 20), 0);
  const PrepareOutcome made = prepareFirmware(app);
  EXPECT_EQ(made.result, PrepareResult::Done);
  EXPECT_EQ(made.imageSize, (4u << 20) + 2);
}

TEST(FirmwareSizeProblem, FromTheSizeAlone) {
  TempFolder folder;
  const std::string file = folder / "vorn.bin";
  putFile(file, "");
  const struct {
    long long size;
    std::string problem;
  } cases[] = {
      {0, ""},
      {(4LL << 20) + 2, ""},
      {(4LL << 20) + 3, "too large for a firmware image (4194307 bytes; at most 4194306)"},
      {1LL << 30, "too large for a firmware image (1073741824 bytes; at most 4194306)"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::truncate(file.c_str(), c.size), 0);
    EXPECT_EQ(firmwareSizeProblem(file, MAX_FIRMWARE_IMAGE), c.problem) << c.size;
  }
  // Missing, or no regular file: the opening tells.
  EXPECT_EQ(firmwareSizeProblem(folder / "missing.bin", MAX_FIRMWARE_IMAGE), "");
  EXPECT_EQ(firmwareSizeProblem(folder.path(), 0), "");
}

TEST_F(PrepareTest, FailedWriteLeavesNothingBehind) {
  putFile(raw(), "new");
  putFile(app + "/plain", "a file, not a folder");
  // A path that runs through a regular file fails for root too.
  const PrepareOutcome through = writeFirmwareImage(raw(), app + "/plain/vorn.bin");
  EXPECT_EQ(through.result, PrepareResult::ImageNotWritten);
  EXPECT_EQ(through.error, "Not a directory");
  EXPECT_EQ(fileBytes(app + "/plain"), "a file, not a folder");
  const PrepareOutcome none = writeFirmwareImage(app + "/none.b", image());
  EXPECT_EQ(none.result, PrepareResult::NoRawFile);
  EXPECT_EQ(none.error, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(image()));
  EXPECT_EQ(writeFirmwareImage(raw(), image()).result, PrepareResult::Done);
  EXPECT_EQ(fileBytes(image()), makeFirmwareImage("new"));
  // The temporary file is gone once renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(app + "/firmware"),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
