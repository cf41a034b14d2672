// `doctor`: each step with a good and a bad result, and that the report contains no secrets.
#include <algorithm>
#include <filesystem>

#include <QJsonArray>
#include <gmock/gmock.h>

#include "OrvLibrary/OrvLibraryVersion.h"
#include "tests/orv-library/Program.h"
#include "tests/support/ArchiveReader.h"
#include "tests/support/ContentService.h"

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace fs = std::filesystem;

namespace {

const std::string kIndex = "Orv_Core_Content_Index.txt";

class Doctor : public testing::Test
{
protected:
    Doctor()
    {
        service.offer(kIndex, "Doors.orvlib\nTextures.zip\n");
        service.offer("Doors.orvlib", std::string(500000, 'd'));
    }

    test::ProgramResult doctor(std::vector<std::string> more = {}) const
    {
        more.insert(more.begin(), {"--json", "doctor"});
        return program.run(more);
    }

    /// "settings+ folders- space?": good, failed, not checked.
    static std::string results(const QJsonObject& document)
    {
        std::string text;
        for (const QJsonValue entry : document["steps"].toArray()) {
            const QJsonObject step = entry.toObject();
            const QJsonValue ok = step["ok"];
            text += (text.empty() ? "" : " ") + step["step"].toString().toStdString() +
                    (ok.isNull()   ? "?"
                     : ok.toBool() ? "+"
                                   : "-");
            EXPECT_EQ(ok.isBool() && !ok.toBool(), step["advice"].isString()) << text;
            EXPECT_TRUE(step["ms"].isDouble() && step["text"].isString()) << text;
        }
        return text;
    }

    test::Program program;
    test::ContentService service;
};

} // namespace

TEST_F(Doctor, goesTheWayOfAnUpdateAndTouchesNothing)
{
    program.createRoot();
    program.run({"settings", "set", "url", service.redirect()});
    const test::ProgramResult result = doctor();
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(
        "settings+ folders+ space+ locks+ proxy+ name+ connection+ certificate+ redirect+ index+ header+ "
        "body+",
        results(result.json()));
    EXPECT_TRUE(result.json()["report"].isNull());
    EXPECT_THAT(test::listTree(program.root() + "/temp"), ElementsAre());
    EXPECT_FALSE(fs::exists(program.root() + "/core/catalog_hash.txt"));
    EXPECT_FALSE(fs::exists(program.root() + "/runs.json"));
}

TEST_F(Doctor, rootThatIsNotThereFailsTheFoldersAndIsNotMade)
{
    const test::ProgramResult result = doctor({"--url", service.redirect()});
    EXPECT_EQ(1, result.status);
    EXPECT_THAT(results(result.json()), HasSubstr("settings+ folders- space+ locks+ proxy+"));
    EXPECT_THAT(results(result.json()), HasSubstr("body+"));
    EXPECT_THAT(result.err, HasSubstr("orv-library: folders: " + program.root()));
    EXPECT_FALSE(fs::exists(program.root()));
}

TEST_F(Doctor, stepsAfterAFailureAreNull)
{
    program.createRoot();
    const std::string none = "proxy? name? connection? certificate? redirect? index? header? body?";
    EXPECT_EQ("settings- folders+ space+ locks+ " + none, results(doctor().json()));
    test::writeFile(program.root() + "/settings.json", "{\n\"url\" 1}");
    EXPECT_EQ("settings- folders+ space+ locks+ " + none, results(doctor().json()));
    fs::remove(program.root() + "/settings.json");
    service.server().stopListening();
    EXPECT_EQ(
        "settings+ folders+ space+ locks+ proxy+ name+ connection- certificate? redirect? index? header? "
        "body?",
        results(doctor({"--url", service.redirect()}).json()));
    EXPECT_THAT(results(doctor({"--url", service.redirect(), "--proxy", "http://127.0.0.1:9"}).json()),
                HasSubstr("proxy- name?"));
    EXPECT_EQ(2, doctor({"--bonus", "../x.orvlib"}).status);
}

TEST_F(Doctor, namesWhatTheServiceLacks)
{
    program.createRoot();
    service.offer(kIndex, "Roofs.orvlib\n");
    EXPECT_THAT(results(doctor({"--url", service.redirect()}).json()), HasSubstr("index+ header- body?"));
    service.offer(kIndex, "<html>Log in</html>");
    const QJsonObject login = doctor({"--url", service.redirect()}).json();
    EXPECT_THAT(results(login), HasSubstr("redirect+ index- header? body?"));
    EXPECT_THAT(login["steps"].toArray()[9].toObject()["advice"].toString().toStdString(),
                HasSubstr("Log in to the network"));
}

TEST_F(Doctor, asksOnceForWhatFails)
{
    program.createRoot();
    service.spoil(kIndex, test::FaultReply::status(503, "busy"));
    EXPECT_THAT(results(doctor({"--url", service.redirect()}).json()), HasSubstr("redirect+ index- header?"));
    const std::vector<std::string> asked = service.takeAsked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), kIndex), 1);
}

TEST_F(Doctor, runningUpdateFailsTheLocks)
{
    service.spoil("Doors.orvlib", test::FaultReply::ok(std::string(5000, 'd')).silentAt(300));
    const auto running = program.start({"update", "--no-database-check", "--url", service.redirect()});
    ASSERT_TRUE(service.waitUntilFetched("Doors.orvlib"));
    const test::ProgramResult result = doctor();
    EXPECT_EQ(1, result.status);
    EXPECT_THAT(results(result.json()), HasSubstr("space+ locks- proxy?"));
    running->terminate();
    test::Program::finish(*running);
}

TEST_F(Doctor, reportGivesNoNamesAndSecretsAway)
{
    const std::string home = program.folder().path() + "/home";
    program.setEnvironment("USER", "annabel");
    program.createRoot();
    const std::string secret = "http://annabel:hunter2@127.0.0.1:9/redirect?key=abc123&shop=7&auth_token=xyz";
    program.run({"settings", "set", "url", secret});
    test::writeFile(program.root() + "/user/errors.log",
                    "2026-11-21 03:35:12\tthread 0x1\n" + home +
                        "/x of annabel at https://x/?password=topsecret\n");
    const std::string report = program.folder().path() + "/report.zip";
    const test::ProgramResult result = program.run({"doctor", "--report", report});
    EXPECT_EQ(1, result.status);
    EXPECT_THAT(result.out, HasSubstr("  settings.json, "));
    EXPECT_THAT(result.out, HasSubstr("  errors.log, "));
    EXPECT_THAT(result.out, Not(HasSubstr("hunter2")));
    std::string all;
    for (const auto& [name, content] : test::contentsOf(fileString(report)))
        all += name + "\n" + content;
    for (const char* name :
         {"versions.txt", "doctor.txt", "folders.txt", "status.txt", "settings.json", "errors.log"})
        EXPECT_THAT(all, HasSubstr(name));
    EXPECT_THAT(all, HasSubstr("Last attempt: never\nLast good check: never\nNo warnings.\n"));
    for (const char* given : {"hunter2", "abc123", "xyz", "topsecret", "annabel"})
        EXPECT_THAT(all, Not(HasSubstr(given)));
    EXPECT_THAT(all, Not(HasSubstr(home)));
    EXPECT_THAT(all, HasSubstr("shop=7"));
    EXPECT_THAT(all, HasSubstr("core/"));
    EXPECT_EQ(report, doctor({"--report", report}).json()["report"].toString().toStdString());
}

TEST_F(Doctor, reportThatCannotBeWrittenFailsWithTheStepsInTheDocument)
{
    program.createRoot();
    const std::string report = program.folder().path() + "/none/report.zip";
    const test::ProgramResult result = doctor({"--report", report});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(12, result.json()["steps"].toArray().size());
    EXPECT_TRUE(result.json()["report"].isNull());
    EXPECT_THAT(result.json()["error"].toString().toStdString(), HasSubstr(report));
    const test::ProgramResult read = program.run({"doctor", "--report", report});
    EXPECT_EQ(1, read.status);
    EXPECT_THAT(read.out, HasSubstr("FAILED  settings: "));
    EXPECT_THAT(read.out, HasSubstr("  -     body: "));
    EXPECT_THAT(read.err, AllOf(StartsWith("orv-library: "), HasSubstr(report)));
    EXPECT_FALSE(fs::exists(report));
}
