/*
 * Checks which running processes ClientHandOver takes for the program folder's client. The path
 * must lie in that folder, and the file name must match the configured name regardless of letter
 * case.
 */
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/TextCodec.h"
#include "updater/core/ClientHandOver.h"

namespace {

TEST(ClientHandOver, TheClientIsThisFoldersProgramWhateverTheLetterCase) {
    TempFolder folder;
    TempFolder elsewhere;
    folder.Write("Tavrin_Client", "");
    ClientHandOver handOver({folder.WideFolder(), L"Orbelle", L"", L"TAVRIN_client"}, {});
    const std::filesystem::path client = std::filesystem::canonical(folder.Path() / "Tavrin_Client");
    EXPECT_TRUE(handOver.CheckClientProcess({0, client}));
    // The same folder with the name in lower case still matches, though no file of that spelling
    // exists.
    EXPECT_TRUE(handOver.CheckClientProcess({0, client.parent_path() / "tavrin_client"}));
    // Another installation's client, and other programs of this folder, are left alone.
    EXPECT_FALSE(handOver.CheckClientProcess({0, std::filesystem::canonical(elsewhere.Path()) / "Tavrin_Client"}));
    EXPECT_FALSE(handOver.CheckClientProcess({0, client.parent_path() / "Novalift"}));
    // A longer name that begins with the client's name is not taken for the client.
    EXPECT_FALSE(handOver.CheckClientProcess({0, client.parent_path() / "Tavrin_Client2"}));
    EXPECT_FALSE(handOver.IsClientRunning());
}

}  // namespace
