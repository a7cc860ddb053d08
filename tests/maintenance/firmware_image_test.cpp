// The firmware image: its bytes, its check, and Prepare Firmware's files and
// messages, including the failures that must leave an old image as it was.
#include "maintenance/firmware_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

struct PrepareTest : ::testing::Test {
  void SetUp() override { std::filesystem::create_directory(folder / "firmware"); }
  std::string raw() const { return folder / "firmware/vorn.b"; }
  std::string image() const { return folder / "firmware/vorn.bin"; }
  void expectError(const std::string& text) {
    ASSERT_EQ(prompter.asked.size(), 1u);
    expectMessage(prompter.asked[0], text, "Error", prompts::Icon::Error);
  }

  TempFolder folder;
  ScriptedPrompter prompter;
};

TEST_F(PrepareTest, ImageBesideTheRawFileSilentlyAndTheSameTwice) {
  putFile(raw(), "123456789");
  prepareFirmware(folder.path());
  EXPECT_TRUE(prompter.asked.empty());
  const std::string first = fileBytes(image());
  EXPECT_EQ(hex(first), hex("\xC3\x31"
                            "123456789"));
  prepareFirmware(folder.path());
  EXPECT_EQ(fileBytes(image()), first);
  EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(PrepareTest, CurrentFolderComesFirstAndGetsTheImage) {
  TempFolder work;
  std::filesystem::create_directory(work / "firmware");
  putFile(work / "firmware/vorn.b", "");
  putFile(raw(), "beside the application");
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(work.path().c_str()), 0);
  prepareFirmware(folder.path());
  ASSERT_EQ(::chdir(before.c_str()), 0);
  EXPECT_EQ(fileBytes(work / "firmware/vorn.bin"), std::string(2, '\0'));
  EXPECT_FALSE(std::filesystem::exists(image()));
}

TEST_F(PrepareTest, MissingRawFileIsToldAndLeavesTheImage) {
  putFile(image(), "old image");
  prepareFirmware(folder.path());
  expectError("Cannot open vorn.b\nMake sure the file exists");
  EXPECT_EQ(fileBytes(image()), "old image");
}

TEST_F(PrepareTest, ImageThatCannotBeWrittenIsTold) {
  // A folder in the image's place cannot be replaced by a file, even by root.
  putFile(raw(), "new");
  std::filesystem::create_directory(image());
  prepareFirmware(folder.path());
  expectError("Cannot open outfile vorn.bin     ");
  EXPECT_TRUE(std::filesystem::is_directory(image()));
}

TEST_F(PrepareTest, FailedWriteLeavesNothingBehind) {
  putFile(raw(), "new");
  putFile(folder / "plain", "a file, not a folder");
  // A path that runs through a regular file fails for root too.
  EXPECT_EQ(writeFirmwareImage(raw(), folder / "plain/vorn.bin"), PrepareResult::ImageNotWritten);
  EXPECT_EQ(fileBytes(folder / "plain"), "a file, not a folder");
  EXPECT_EQ(writeFirmwareImage(folder / "none.b", image()), PrepareResult::NoRawFile);
  EXPECT_FALSE(std::filesystem::exists(image()));
  EXPECT_EQ(writeFirmwareImage(raw(), image()), PrepareResult::Done);
  EXPECT_EQ(fileBytes(image()), makeFirmwareImage("new"));
  // The temporary file is gone once renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "firmware"),
                          std::filesystem::directory_iterator()),
            2);
}

}  // namespace
