// The examination as a whole, and its steps on this machine.
#include "OrvHost/health/Doctor.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <gmock/gmock.h>

#include "OrvHost/update/HostLock.h"
#include "tests/orv-host/DoctorFixture.h"
#include "tests/orv-host/SizedDisk.h"
#include "tests/support/ChildProcess.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

class DoctorTest : public test::DoctorFixture
{
protected:
    /// "settings+ folders- space?": good, failed, not tried.
    static std::string results(const std::vector<OrvHost::Doctor::Step>& steps)
    {
        std::string text;
        for (const OrvHost::Doctor::Step& step : steps) {
            text += (text.empty() ? "" : " ") + step.name + (!step.ok ? "?" : *step.ok ? "+" : "-");
            EXPECT_EQ(step.ok == false, !step.advice.empty()) << step.name;
            EXPECT_EQ(!step.ok, step.text == "not tried") << step.name;
        }
        return text;
    }
    std::string results() const { return results(examine()); }
};

const std::string kAllGood =
    "settings+ folders+ space+ locks+ proxy+ name+ connection+ certificate+ redirect+ "
    "index+ header+ body+";

} // namespace

TEST_F(DoctorTest, eachStepTellsWhatItFound)
{
    const std::string root = host.root().toNativeString();
    std::vector<std::string> texts;
    const test::SizedDisk disk(100'000'000'000, 7'000'000'000);
    for (const OrvHost::Doctor::Step& step : examine())
        texts.push_back(step.text);
    EXPECT_THAT(texts, ElementsAre("address " + service.url, root + " can be read and written",
                                   "7000 MB free", "no update is running", "no proxy is used",
                                   "127.0.0.1 is 127.0.0.1", "connected", "none needed for http",
                                   "leads to http://service.example/c?", "Index.txt lists 2 files",
                                   "Doors.orvlib has 4 bytes", "bytes of Doors.orvlib arrive"));
}

TEST_F(DoctorTest, eachExaminationIsANewOne)
{
    OrvHost::Doctor doctor(subject);
    EXPECT_EQ(results(doctor.examine()), kAllGood);
    EXPECT_EQ(results(doctor.examine()), kAllGood);
    service.index = "Roofs.orvlib\n";
    EXPECT_EQ(doctor.examine().back().text, "bytes of Roofs.orvlib arrive");
    service.endpoint = "";
    EXPECT_THAT(results(doctor.examine()), HasSubstr("redirect- index? header? body?"));
}

TEST_F(DoctorTest, stepIsNotTriedAfterOneThatItNeeds)
{
    subject.settingsProblem = "line 3";
    EXPECT_EQ(results(),
              "settings- folders+ space+ locks+ proxy? name? connection? certificate? redirect? index? "
              "header? body?");
    EXPECT_EQ(bad("settings"), "line 3 | Correct the file at that place, or remove it.");
    EXPECT_THAT(service.asked, ElementsAre());
}

TEST_F(DoctorTest, exceptionIsAFailure)
{
    class Throwing : public test::SoundService
    {
    public:
        std::string urlAfterRedirects(const std::string&) override
        {
            throw std::runtime_error("no room at http://a:b@c/");
        }
    };
    Throwing throwing;
    EXPECT_EQ(bad("redirect"), "no room at http://***@c/ | Correct what the text names, and try again.");
}

TEST_F(DoctorTest, stepIsMeasured)
{
    class Slow : public test::SoundService
    {
    public:
        std::string urlAfterRedirects(const std::string& address) override
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return SoundService::urlAfterRedirects(address);
        }
    };
    Slow slow;
    EXPECT_GE(step("redirect").milliseconds, 50);
    EXPECT_LT(step("redirect").milliseconds, 50'000);
}

TEST_F(DoctorTest, addressMustBeOneOfHttp)
{
    subject.values.url = "";
    EXPECT_EQ(bad("settings"),
              "no address of a catalog service is set | Set it with 'orv-library settings set url "
              "ADDRESS', or give --url.");
    subject.values.url = "ftp://a:secret@service.example/";
    EXPECT_EQ(bad("settings"),
              "'ftp://***@service.example/' is no http or https address | Set the address that the "
              "publisher gave you.");
}

TEST_F(DoctorTest, foldersAreLookedAtOneByOne)
{
    const std::string root = host.root().toNativeString();
    const std::string textures = root + "textures";
    fs::remove_all(textures);
    EXPECT_EQ(good("folders"), root + " can be read and written") << "an update makes what is missing";
    test::writeFile(textures, "");
    EXPECT_EQ(bad("folders"), textures + ": is no folder | Move the file of that name away.");
    subject.root = fileString(textures + "/");
    EXPECT_EQ(bad("folders"), textures + "/: there is no library | Run 'orv-library update' to make one.");
}

TEST_F(DoctorTest, folderThatCannotBeWrittenIsNamed)
{
    const std::string root = host.root().toNativeString();
    const std::string advice =
        ": cannot be written | Give your user the right to write there, for example with 'chmod u+rwx'.";
    fs::permissions(folder.path(), fs::perms(0755));
    for (const auto& entry : fs::directory_iterator(root))
        fs::permissions(entry.path(), fs::perms(0777));
    fs::permissions(root, fs::perms(0777));
    const auto resultWithoutRights = [&](const std::string& expected) {
        return test::runWithoutRights([&] { return bad("folders") == expected ? 0 : 1; }).status;
    };
    fs::permissions(root + "bonus", fs::perms(0555));
    EXPECT_EQ(resultWithoutRights(root + "bonus" + advice), 0);
    fs::remove_all(root + "core");
    fs::permissions(root, fs::perms(0555));
    EXPECT_EQ(resultWithoutRights(root + advice), 0) << "where the folder is missing, its root counts";
    fs::permissions(root, fs::perms(0777));
}

TEST_F(DoctorTest, spaceIsEnoughFromTheReserveOn)
{
    struct Case
    {
        std::uint64_t capacity;
        std::int64_t wanted;
        std::uint64_t enough;
        std::string text;
    };
    const Case table[] = {{100'000'000'000, 0, 268'435'456, "268"},
                          {2'000'000'000, 0, 100'000'000, "100"},
                          {2'000'000'000, 300'000'000, 300'000'000, "300"},
                          {100'000'000'000, 300'000'000, 300'000'000, "300"},
                          {100'000'000'000, 200'000'000, 268'435'456, "268"}};
    for (const auto& [capacity, wanted, enough, text] : table) {
        subject.values.diskReserve = wanted;
        {
            const test::SizedDisk disk(capacity, enough);
            EXPECT_EQ(good("space"), text + " MB free");
        }
        const test::SizedDisk disk(capacity, enough - 1);
        EXPECT_THAT(bad("space"),
                    HasSubstr(" MB free | Make room on the disk; downloads leave a reserve free and stop "
                              "before it."));
    }
}

TEST_F(DoctorTest, spaceIsThatOfTheNearestFolder)
{
    const test::SizedDisk disk(100'000'000'000, 7'000'000'000);
    EXPECT_EQ(good("space"), "7000 MB free");
    EXPECT_EQ(test::SizedDisk::asked(), host.root().toNativeString());
    subject.root = folder.file("none/deeper/");
    EXPECT_EQ(good("space"), "7000 MB free");
    EXPECT_EQ(test::SizedDisk::asked(), folder.path());
}

TEST_F(DoctorTest, runningUpdateIsNamedWithItsLock)
{
    const OrvHost::HostLock update = OrvHost::HostLock::ofUpdate();
    EXPECT_EQ(bad("locks"), "an update is running: " + host.root().toNativeString() +
                                "temp/update.lock is locked | Wait until it has ended, or cancel it.");
}

TEST_F(DoctorTest, lockOfAnUpdateThatDiedIsNoRunningUpdate)
{
    folder.write("root/temp/update.lock", "");
    EXPECT_EQ(good("locks"), "no update is running");
    EXPECT_NO_THROW(OrvHost::HostLock::ofUpdate()) << "the doctor keeps no lock";
}
