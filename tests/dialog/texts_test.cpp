// The text table: every entry against its text, character by character, and
// the properties the other modules rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialog/texts.h"

namespace {

// Holds the text table to a second, full copy of its 177 entries, then checks the accessors and
// the properties that code joining or splitting the texts depends on. The copy is compared
// unformatted, so conversions such as %i and %li, the leading spaces and the spelling ("Madiera")
// all count, and a change to the table needs the same change here. Dialog texts come in pairs from
// entry 55 on: dialog n has its message at 55 + 2n and its button row at 56 + 2n.
struct Entry {
  // The number is written out so that a failure names its entry and a reader can find it. The
  // comparison looks up textTable by this number, not by position in the array, so a repeated
  // number would leave another entry unchecked even though the total still matched.
  int index;
  const char* text;
};

// Every entry, by number, as the game must show it.
const Entry kEntries[] = {
    {0,
     "CORAL KESTREL\nCaptain's Log\nFeb 17, 1798\nCasablanca,\nMorocco\n  On this day, for a 50,000 gold ransom,RADIRARODUD the pirate kidnapped my\ndaughter, Katherine. I must therefore\nsail the Coral Kestrel into the ports ofthe Barbary Coast and thereby trade\ngoods to raise the money within 30 days.  I have the map to a buried treasure\nthat, if found, would contribute greatlyto my efforts."},
    {1,
     "  Once I have the 50,000 I must sail to the islands, searching for RADIRARODUD,  I wonder...when I do find the\nblackguard should I pay him or will my\nrighteous fury dictate that I blow his\nship from the water without paying a\npenny?\nOnly time will tell..."},
    {2, "Admiral"},
    {3, "Captain"},
    {4, "Pilot"},
    {5, "Swabbie"},
    {6, "Swabbie"},
    {7, "Swabbie"},
    {8, "Swabbie"},
    {9, "Swabbie"},
    {10, "Swabbie"},
    {11, "Swabbie"},
    {12, "Azores"},
    {13, "Madiera"},
    {14, "Canary Islands"},
    {15, "Cape Verde"},
    {16, "Casablanca"},
    {17, "Tangier"},
    {18, "Algiers"},
    {19, "Tunis"},
    {20, "Tripoli"},
    {21, "Benghazi"},
    {22, "Tobruk"},
    {23, ""},
    {24, ""},
    {25, ""},
    {26, ""},
    {27, "Vantrell"},
    {28, "Greyholm"},
    {29, "Oakhurst"},
    {30, "Saltmarsh"},
    {31, "Pennywell"},
    {32, "Dravenko"},
    {33, "Torvaldby"},
    {34, "brought a good price at"},
    {35, "was selling very well at "},
    {36, "was extremely scarce at "},
    {37, "was in such high demand at "},
    {38, "was needed very badly at "},
    {39, "sold for much gold at "},
    {40, "Tea"},
    {41, "Silk"},
    {42, "Muskets"},
    {43, "Medicine"},
    {44, "Cocoa"},
    {45, "Wool"},
    {46, "Tobacco"},
    {47, "Rum"},
    {48, "The treasure lives with goats."},
    {49, "The treasure bids last farewell to the sun."},
    {50, "The treasure be thirsty."},
    {51, "The treasure swings in trees."},
    {52, "The treasures awakes second."},
    {53, "The treasure lives alone."},
    {54, "It's cryptic to me but maybe ye can figure it out: "},
    {55,
     "Captain,\n    You have %i crewmen on board and enough food for %i days. Your order thus far plus what you have be good for a %d day sail.\nHow many more days food for you sir?\n"},
    {56, "    -10   -1   CLOSE   +1   +10"},
    {57, "Captain,\n    Pay attention, you don't have any more cannon balls to load!\n"},
    {58, "        Continue!"},
    {59, "Captain:\n    There be a %i day sail to this port! Wish ye to weigh anchor?\n"},
    {60, "      Aye        Nay"},
    {61, "Greetings ya swashbucklin' swabbie!\n\n    Do ye need to read the ship's log?\n"},
    {62, "      Aye        Nay"},
    {63, "Capitano,\n\n    Ye must now select thy destination from the chart!\n"},
    {64, "        Continue!"},
    {65, "Captain!,\n\n    Do ye wish to go BACK into this scurvy port?"},
    {66, "      Aye        Nay"},
    {67,
     "Captain?,\n\n    Do thou wishey to scurry away from this battle like some flea bitten, mange ridden, yellow bellied cur? \n\n"},
    {68, "      Aye        Nay"},
    {69,
     "Greetings Captain your Honor sir,\n\n    I be the Master Trader %s from %s.  Will thou be trading goods with me today?\n"},
    {70, "  Buy  Sell  Store  Repairs  Ship"},
    {71, "Sorry, But I was unable to write the new file \"%s\" for high scores to the disk."},
    {72, "        Continue!"},
    {73,
     "Ah a live customer, bless my soul!\n\n    Welcome to my humble store Captain.  Here ye may hire crew, lay in your provisions both for them and your guns, and not the least gain information of the prevailing winds, if ye knows what I mean! (grin).\n\n"},
    {74, "        Continue!"},
    {75, "Captain!\n\n   If thou wishes to get back to thy ship I recommend going out the DOOR and not the WINDOW!\n"},
    {76, "        Continue!"},
    {77, "Captain,\n\n    Ye have achieved a score in the top ten rating! Be ye ready to enter thy name?\n"},
    {78, "           Aye"},
    {79, "Captain,\n\n    The greedy fool RADIRARODUD has been vanquished! Wish ye to rescue Katherine?\n"},
    {80, "           Aye"},
    {81, "Captain,\n\n  Ye have rid the world of RADIRARODUD the Pirate! Katherine is safe at last!\n"},
    {82, "        Continue!"},
    {83, "Captain,\n   I have some men for hire. They each ask %i in gold. You can hire many at this price.\n"},
    {84, "      HIRE        PASS"},
    {85, "Captain,\n\n    It's been more than 30 days! RADIRARODUD is heading for his ship! Prepare for battle!\n"},
    {86, "        Continue!"},
    {87, "Captain,\n\n   Ye have found RADIRARODUD! He be demanding the ransom! Shall we pay the varmit?\n"},
    {88, "      Aye        Nay"},
    {89, "Captain,\n\n   RADIRARODUD has taken the ransom and has released Katherine. You have won!\n"},
    {90, "      Well Done!"},
    {91,
     "Captain,\n\n   Ye haven't enough money! RADIRARODUD is furious! He is heading for his ship! Prepare for battle!\n"},
    {92, "        Continue!"},
    {93, "Captain,\n\n   There was no treasure there, but the local cannibals invite %i of thy men to supper!\n"},
    {94, "        Continue!"},
    {95,
     "Captain,\n\n    There was no treasure there, and after passing through an area of quicksand, I have this sinking feeling that %i men are missing!\n"},
    {96, "        Continue!"},
    {97,
     "Captain,\n\n    Not only was there no treasure there, but with greed in their eyes, %i of the men went looking for the gold themselves!\n"},
    {98, "        Continue!"},
    {99, "Captain,\n\n    You are in luck, we didn't find the treasure but we only lost %i men to Plague!\n"},
    {100, "        Continue!"},
    {101, "Captain,\n\n    The treasure is hidden well. It seems that %i of thy men are hiding also!\n"},
    {102, "        Continue!"},
    {103,
     "CAPTAIN,\n\n    WE FOUND THE TREASURE, THERE IS %i IN GOLD HERE, HURRAH! (Of course we did lose 4 of thy men too.)\n"},
    {104, "        Continue!"},
    {105, "Captain,\n\n    There be nothing here! Are ye ready to set sail.\n"},
    {106, "           Aye"},
    {107,
     "Captain,\n\n    This Island matches our treasure map! Wish ye to enter the island lagoon or continue sailing?\n"},
    {108, "     Sail          Enter"},
    {109, "Captain,\n\n    There is someone else here!\nWish ye to enter the island lagoon or continue sailing?\n"},
    {110, "     Sail          Enter"},
    {111,
     "Captain,\n\n    We be sinking fast. The crew voted and ye shall have the honour of going down with the ship!\n"},
    {112, "        Continue!"},
    {113,
     "Captain my dear and oldest friend,\n As trustworthy as ye look, I cannot give ye credit! Ye have run low on gold!"},
    {114, "        Continue!"},
    {115,
     "Captain,\n\n    The yard master asks %i in gold to fix the ship and the riggings. Wish ye to pay the swab?\n"},
    {116, "      Aye        Nay"},
    {117, "Captain,\n\n    You are in luck your ship and riggins need no repairs!\n"},
    {118, "        Continue!"},
    {119, "Captain,\n   Preparing for battle, I see. Cannonball and powder is %i in gold.\n"},
    {120, "     BUY        PASS"},
    {121, "\n\nWell that was Great! How about another voyage my Capitan?\n"},
    {122, "      Aye        Nay"},
    {123,
     "Captain,\n\n    Ye have %i crewmen on board and have thus far ordered %i more. Any more for you today sir?\n"},
    {124, "    -10   -1   CLOSE   +1   +10"},
    {125,
     "Captain,\n\n    Ye have %i units of cannonballs & powder on board and have ordered %i more. Would though like to to order more?\n"},
    {126, "    -10   -1   CLOSE   +1   +10"},
    {127, "I may have some news for ye. The price be %i in gold. Shall you care to pay it?\n"},
    {128, "      Aye        Nay"},
    {129,
     "Thy crew looks mighty hungry! One days food for 1 man will cost ye %i in gold. Wouldst though care to place an order?\n"},
    {130, "      Aye        Nay"},
    {131, "Very good sir! It seems ye have %li in gold still.\n"},
    {132, "        Continue!"},
    {133, "Captain,\n\n    The cook says that this is the most food we can carry!\n"},
    {134, "        Continue!"},
    {135, "Captain,\n\n    We have too many cannon balls! The ship can not hold any more!\n"},
    {136, "        Continue!"},
    {137, "Captain,\n\n    We have as many men as we can use!\n"},
    {138, "        Continue!"},
    {139, "Captain,\n\n    Ye have run out of food and water on the way to the next port. All hands have perished!\n"},
    {140, "        Continue!"},
    {141, "Captain,\n\n    All ye hands are too weak, too many have perished, we can no longer sail! All is lost!\n"},
    {142, "        Continue!"},
    {143, "Captain,\n\n    The ship is badly damaged I know not how much more we can take of this bombardment!\n"},
    {144, "        Continue!"},
    {145, "Captain,\n\n    Ye have selected %s, and ye have %i of that on board. Wish ye to trade this item?\n"},
    {146, "      Aye        Nay"},
    {147, "Captain,\n\n    Be ye willing to pay %i in gold for %s?\n"},
    {148, "  Accept   Dicker    Pass"},
    {149, "Captain,\n\n    Be ye willing to take %i in gold for your %s?\n"},
    {150, "  Accept   Dicker    Pass"},
    {151, "Captain,\n\n    I no longer wish to trade in %s with you today!\n"},
    {152, "        Continue!"},
    {153,
     "captain,\n   Ye have a %i bundle supply of %s in the hold with room for %i more. After this transaction you'll have %li in gold. Care to %s more than %i?\n"},
    {154, "    -10   -1   CLOSE   +1   +10"},
    {155, "Captain,\n\n    It seems ye don't have that many of that item! Be ye tying to cheat me?\n"},
    {156, "      Aye        Nay"},
    {157, "Scoundrel!\n\n    I bid you GOOD DAY!\n"},
    {158, "        Continue!"},
    {159, "Captain,\n\n    Ye best check thy ship, me thinks ye have no room!"},
    {160, "        Continue!"},
    {161, "Captain,\n\n    Wish ye to end trading?\n"},
    {162, "      Aye        Nay"},
    {163, "Captain,\n\n   The agreed price on %s is %i, do we have a bargain?\n"},
    {164, "      Aye        Nay"},
    {165, "Captain!\n\n  Ye sunk the scurvy varmit! Are ye ready to board her?\n"},
    {166, "           Aye"},
    {167, "Well this is what I heard Captain:\n\n   %s\n"},
    {168, "        Continue!"},
    {169, "Log entries read as follows:\n\n  %s And also: %s\n"},
    {170, "        Continue!"},
    {171, "Captain,\n\n   Mighty fine choice there, ye found %i pieces of GOLD!\n"},
    {172, "        Continue!"},
    {173, "Captain,\n\n  Well have ye taken the time to read the instruction booklet yet?\n"},
    {174, "      Aye        Nay"},
    {175,
     "\n\n    Well, ye will be meeting my good friend Davey in the future I expect...\n\nDavey Jones that is! Har! Har! Har!\n"},
    {176, "        Continue!"},
};

// In the captain's log, entry 0, a line of exactly 40 characters has no line break after it. "  On
// this day, for a 50,000 gold ransom," is 40 long, so the next word follows directly, and the same
// happens at "ports ofthe". Those joined words are part of the expected text, and putting a space
// or a break between them fails here.
TEST(TextTableTest, EveryEntryIsExactlyItsText) {
  // Comparing the totals first catches an entry added to the table but not to the copy, which the
  // loop below would never visit.
  ASSERT_EQ(sizeof kEntries / sizeof kEntries[0], size_t(kTextCount));
  for (const Entry& entry : kEntries) {
    // This has to be an ASSERT: building a std::string from a null pointer is undefined, so the
    // test must stop before the next line.
    ASSERT_NE(textTable[entry.index], nullptr) << "entry " << entry.index;
    // Both sides become std::string so that the characters are compared. Comparing the two const
    // char pointers would only compare addresses.
    EXPECT_EQ(std::string(textTable[entry.index]), std::string(entry.text)) << "entry " << entry.index;
  }
}

// Walks the table itself rather than the copy, so it holds for whatever the table contains. The
// line break is the one control character allowed; a tab or a carriage return fails.
TEST(TextTableTest, CharactersArePrintableOrLineBreaksAndTheLogIsTheLongest) {
  size_t longest = 0;
  int longestIndex = -1;
  for (int k = 0; k < kTextCount; ++k) {
    for (const char* p = textTable[k]; *p; ++p) {
      // A byte above 127 fails whether char is signed or not: it is either negative, and so below
      // 32, or not below 127. The character is printed as a number because it may not be visible.
      EXPECT_TRUE(*p == '\n' || (*p >= 32 && *p < 127)) << "entry " << k << " character " << int(*p);
    }
    // The strict comparison keeps the earliest of several equally long entries.
    if (std::strlen(textTable[k]) > longest) {
      longest = std::strlen(textTable[k]);
      longestIndex = k;
    }
  }
  EXPECT_EQ(longestIndex, 0);
  // strlen leaves out the terminating zero, so a buffer holding the whole log needs 384 bytes.
  EXPECT_EQ(longest, 383u);
}

// Each group is a run of entries with a fixed start, and the first and last members tested here
// pin that start. Score titles begin at 2, places at 12, rumour phrases at 34, goods at 40 and
// clues at 48. Inserting an entry in the middle of the table shifts each later group, so the
// accessors must move with it.
TEST(TextTableTest, NamedAccessorsReachTheirGroups) {
  EXPECT_STREQ(placeName(4), "Casablanca");
  EXPECT_STREQ(placeName(0), "Azores");
  EXPECT_STREQ(placeName(10), "Tobruk");
  // Traders are numbered by port, not from 0: port 4 gives entry 27 and port 10 gives entry 33, an
  // offset of 23.
  EXPECT_STREQ(traderName(4), "Vantrell");  // the trader of port 4
  EXPECT_STREQ(traderName(10), "Torvaldby");
  // With places starting at 12, these four are entries 23 to 26, between Tobruk at 22 and the
  // first trader at 27.
  for (int place = 11; place <= 14; ++place) EXPECT_STREQ(placeName(place), "") << "place " << place;
  EXPECT_STREQ(goodName(0), "Tea");
  EXPECT_STREQ(goodName(7), "Rum");
  EXPECT_STREQ(clueText(0), "The treasure lives with goats.");
  EXPECT_STREQ(clueText(5), "The treasure lives alone.");
  EXPECT_STREQ(rumourPhrase(0), "brought a good price at");
  EXPECT_STREQ(rumourPhrase(5), "sold for much gold at ");
  EXPECT_STREQ(scoreTitle(0), "Admiral");
  EXPECT_STREQ(scoreTitle(9), "Swabbie");
  // The log is chosen by a named part instead of a number: the opening is entry 0 and the closing
  // is entry 1.
  EXPECT_STREQ(captainsLog(LogPart::opening), textTable[0]);
  EXPECT_STREQ(captainsLog(LogPart::closing), textTable[1]);
  EXPECT_STREQ(clueLeadIn(), textTable[54]);
  // The pair rule with numbers: message 33 is 55 + 66 = 121, and button row 60 is 56 + 120 = 176,
  // the last entry of the table.
  EXPECT_STREQ(dialogMessage(33), textTable[121]);
  EXPECT_STREQ(dialogButtons(60), textTable[176]);
}

// These texts are sentence pieces, so their last characters decide how the next piece joins.
// Phrases 1 to 5 bring their own single space: "was needed very badly at " followed by "Tunis"
// reads correctly as it stands. Phrase 0 ends in a letter, so whatever follows it has to supply
// the space. Trimming or evening out these endings would change the finished sentences.
TEST(TextTableTest, RumourPhrasesAndTheClueLeadInEndAsTheSentencesNeed) {
  EXPECT_NE(textTable[34][std::strlen(textTable[34]) - 1], ' ');
  for (int k = 35; k <= 39; ++k) {
    size_t n = std::strlen(textTable[k]);
    EXPECT_EQ(textTable[k][n - 1], ' ') << "entry " << k;
    // The character before the space must not be another space, so exactly one separates the
    // phrase from what follows.
    EXPECT_NE(textTable[k][n - 2], ' ') << "entry " << k;
  }
  // Steps to the last two characters and compares the rest of the string, so the colon and a
  // single space must end the entry and a clue can follow at once.
  EXPECT_STREQ(textTable[54] + std::strlen(textTable[54]) - 2, ": ");
}

// Dialog 8 is entry 71, the message about the high score file.
TEST(TextTableTest, DialogEightQuotesTheFileName) {
  const char* message = dialogMessage(8);
  int quotes = 0;
  // The comparison yields 0 or 1, so the sum counts the quote characters.
  for (const char* p = message; *p; ++p) quotes += *p == '"';
  EXPECT_EQ(quotes, 2);
  // Together with the count of two, this shows that the only quotes are the pair directly around
  // the %s.
  EXPECT_NE(std::strstr(message, "\"%s\""), nullptr);
}

// Each button row's words, which give the answer indexes from 0 at the left.
TEST(TextTableTest, ButtonRowsGiveTheAnswerIndexes) {
  // Splits a row at its spaces. A run of spaces yields no empty words, because a word is stored
  // only when it has characters, so the indent and the uneven gaps do not shift the indexes.
  auto words = [](const char* row) {
    std::vector<std::string> out;
    std::string word;
    for (const char* p = row;; ++p) {
      // The terminating zero also ends a word. Without that, the last button of a row with no
      // trailing space, such as "+10", would be lost.
      if (*p == ' ' || *p == 0) {
        if (!word.empty()) out.push_back(word);
        word.clear();
        if (*p == 0) break;
      } else {
        word += *p;
      }
    }
    return out;
  };
  // A word's position is its answer index: in row 0, "-10" is 0, "CLOSE" is 2 and "+10" is 4, the
  // same numbers the chooser receives. Reordering the words of a row would therefore change what
  // each answer means. The split knows only spaces, so the single label "Well Done!" of dialog 17
  // counts as two words here.
  const std::map<int, std::vector<std::string>> rows = {
      {3, {"Aye", "Nay"}},
      {7, {"Buy", "Sell", "Store", "Repairs", "Ship"}},
      {46, {"Accept", "Dicker", "Pass"}},
      {26, {"Sail", "Enter"}},
      {14, {"HIRE", "PASS"}},
      {32, {"BUY", "PASS"}},
      {0, {"-10", "-1", "CLOSE", "+1", "+10"}},
      {17, {"Well", "Done!"}},
      {11, {"Aye"}},
      {60, {"Continue!"}},
  };
  for (const auto& [n, expected] : rows) EXPECT_EQ(words(dialogButtons(n)), expected) << "dialog " << n;
  // The rows above are samples; this loop covers each dialog up to kDialogCount, and asks only for
  // at least one word and an indent.
  for (int n = 0; n < kDialogCount; ++n) {
    EXPECT_FALSE(words(dialogButtons(n)).empty()) << "dialog " << n;
    EXPECT_EQ(dialogButtons(n)[0], ' ') << "dialog " << n;  // every row starts indented
  }
}

}  // namespace
