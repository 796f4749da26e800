// The text table: every story, place, goods and dialog text of the game, in
// the order the other modules address them by number. It is constexpr so that
// the dialog catalogue can check each dialog's arguments at compile time.
#pragma once

#include <cstdint>

// The sum of the groups below: 2 log pieces, 10 titles, 15 place names, 7 traders, 6 rumour
// phrases, 8 goods, 6 clues, 1 lead-in and 61 dialogs of 2 entries each make 177. The array takes
// its size from here, so an entry too many does not compile, while an entry too few compiles and
// leaves a null pointer at the end.
constexpr int kTextCount = 177;

// Position is the only key: the functions at the end of the header add fixed offsets, so inserting
// or removing an entry shifts each group after it. Adjacent literals join into one string, so a
// comma lost between two entries merges them and moves the rest up by one. In a dialog message a
// percent sign begins a conversion, and the order and kinds must match the arguments of
// showDialog. wrapMessage breaks a line at a newline or at the last space before a 36th character;
// a word of 36 characters is fatal, and so is a formatted message of 500 or more.
inline constexpr const char* const textTable[kTextCount] = {
    // The captain's log in two pieces; its breaks suit the 40-column console wrap.
    "CORAL KESTREL\n"
    "Captain's Log\n"
    "Feb 17, 1798\n"
    "Casablanca,\n"
    "Morocco\n"
    "  On this day, for a 50,000 gold ransom,RADIRARODUD the pirate kidnapped my\n"
    "daughter, Katherine. I must therefore\n"
    "sail the Coral Kestrel into the ports ofthe Barbary Coast and thereby trade\n"
    "goods to raise the money within 30 days.  I have the map to a buried treasure\n"
    "that, if found, would contribute greatlyto my efforts.",
    "  Once I have the 50,000 I must sail to the islands, searching for RADIRARODUD,  I "
    "wonder...when I do find the\n"
    "blackguard should I pay him or will my\n"
    "righteous fury dictate that I blow his\n"
    "ship from the water without paying a\n"
    "penny?\n"
    "Only time will tell...",

    // Titles of the ten places of the score table, best first.
    "Admiral",
    "Captain",
    "Pilot",
    "Swabbie",
    "Swabbie",
    "Swabbie",
    "Swabbie",
    "Swabbie",
    "Swabbie",
    "Swabbie",

    // Place names: 0-3 the islands, 4-10 the trading ports; 11-14 are never used.
    "Azores",
    "Madiera",
    "Canary Islands",
    "Cape Verde",
    "Casablanca",
    "Tangier",
    "Algiers",
    "Tunis",
    "Tripoli",
    "Benghazi",
    "Tobruk",
    "",
    "",
    "",
    "",

    // The master traders of Casablanca to Tobruk.
    "Vantrell",
    "Greyholm",
    "Oakhurst",
    "Saltmarsh",
    "Pennywell",
    "Dravenko",
    "Torvaldby",

    // Rumour phrases; all but the first end in a space (two spaces before the place).
    "brought a good price at",
    "was selling very well at ",
    "was extremely scarce at ",
    "was in such high demand at ",
    "was needed very badly at ",
    "sold for much gold at ",

    // Goods.
    "Tea",
    "Silk",
    "Muskets",
    "Medicine",
    "Cocoa",
    "Wool",
    "Tobacco",
    "Rum",

    // Treasure clues.
    "The treasure lives with goats.",
    "The treasure bids last farewell to the sun.",
    "The treasure be thirsty.",
    "The treasure swings in trees.",
    "The treasures awakes second.",
    "The treasure lives alone.",

    // Lead-in of a clue rumour.
    "It's cryptic to me but maybe ye can figure it out: ",

    // Dialogs: message, then the button row (its spaces place the buttons).
    // dialog 0
    "Captain,\n"
    "    You have %i crewmen on board and enough food for %i days. Your order thus far plus what you "
    "have be good for a %d day sail.\n"
    "How many more days food for you sir?\n",
    "    -10   -1   CLOSE   +1   +10",
    // dialog 1
    "Captain,\n"
    "    Pay attention, you don't have any more cannon balls to load!\n",
    "        Continue!",
    // dialog 2
    "Captain:\n"
    "    There be a %i day sail to this port! Wish ye to weigh anchor?\n",
    "      Aye        Nay",
    // dialog 3
    "Greetings ya swashbucklin' swabbie!\n\n"
    "    Do ye need to read the ship's log?\n",
    "      Aye        Nay",
    // dialog 4
    "Capitano,\n\n"
    "    Ye must now select thy destination from the chart!\n",
    "        Continue!",
    // dialog 5
    "Captain!,\n\n"
    "    Do ye wish to go BACK into this scurvy port?",
    "      Aye        Nay",
    // dialog 6
    "Captain?,\n\n"
    "    Do thou wishey to scurry away from this battle like some flea bitten, mange ridden, yellow "
    "bellied cur? \n\n",
    "      Aye        Nay",
    // dialog 7
    "Greetings Captain your Honor sir,\n\n"
    "    I be the Master Trader %s from %s.  Will thou be trading goods with me today?\n",
    "  Buy  Sell  Store  Repairs  Ship",
    // dialog 8
    "Sorry, But I was unable to write the new file \"%s\" for high scores to the disk.",
    "        Continue!",
    // dialog 9
    "Ah a live customer, bless my soul!\n\n"
    "    Welcome to my humble store Captain.  Here ye may hire crew, lay in your provisions both for "
    "them and your guns, and not the least gain information of the prevailing winds, if ye knows "
    "what I mean! (grin).\n\n",
    "        Continue!",
    // dialog 10
    "Captain!\n\n"
    "   If thou wishes to get back to thy ship I recommend going out the DOOR and not the WINDOW!\n",
    "        Continue!",
    // dialog 11
    "Captain,\n\n"
    "    Ye have achieved a score in the top ten rating! Be ye ready to enter thy name?\n",
    "           Aye",
    // dialog 12
    "Captain,\n\n"
    "    The greedy fool RADIRARODUD has been vanquished! Wish ye to rescue Katherine?\n",
    "           Aye",
    // dialog 13
    "Captain,\n\n"
    "  Ye have rid the world of RADIRARODUD the Pirate! Katherine is safe at last!\n",
    "        Continue!",
    // dialog 14
    "Captain,\n"
    "   I have some men for hire. They each ask %i in gold. You can hire many at this price.\n",
    "      HIRE        PASS",
    // dialog 15
    "Captain,\n\n"
    "    It's been more than 30 days! RADIRARODUD is heading for his ship! Prepare for battle!\n",
    "        Continue!",
    // dialog 16
    "Captain,\n\n"
    "   Ye have found RADIRARODUD! He be demanding the ransom! Shall we pay the varmit?\n",
    "      Aye        Nay",
    // dialog 17
    "Captain,\n\n"
    "   RADIRARODUD has taken the ransom and has released Katherine. You have won!\n",
    "      Well Done!",
    // dialog 18
    "Captain,\n\n"
    "   Ye haven't enough money! RADIRARODUD is furious! He is heading for his ship! Prepare for "
    "battle!\n",
    "        Continue!",
    // dialog 19
    "Captain,\n\n"
    "   There was no treasure there, but the local cannibals invite %i of thy men to supper!\n",
    "        Continue!",
    // dialog 20
    "Captain,\n\n"
    "    There was no treasure there, and after passing through an area of quicksand, I have this "
    "sinking feeling that %i men are missing!\n",
    "        Continue!",
    // dialog 21
    "Captain,\n\n"
    "    Not only was there no treasure there, but with greed in their eyes, %i of the men went "
    "looking for the gold themselves!\n",
    "        Continue!",
    // dialog 22
    "Captain,\n\n"
    "    You are in luck, we didn't find the treasure but we only lost %i men to Plague!\n",
    "        Continue!",
    // dialog 23
    "Captain,\n\n"
    "    The treasure is hidden well. It seems that %i of thy men are hiding also!\n",
    "        Continue!",
    // dialog 24
    "CAPTAIN,\n\n"
    "    WE FOUND THE TREASURE, THERE IS %i IN GOLD HERE, HURRAH! (Of course we did lose 4 of thy "
    "men too.)\n",
    "        Continue!",
    // dialog 25
    "Captain,\n\n"
    "    There be nothing here! Are ye ready to set sail.\n",
    "           Aye",
    // dialog 26
    "Captain,\n\n"
    "    This Island matches our treasure map! Wish ye to enter the island lagoon or continue "
    "sailing?\n",
    "     Sail          Enter",
    // dialog 27
    "Captain,\n\n"
    "    There is someone else here!\n"
    "Wish ye to enter the island lagoon or continue sailing?\n",
    "     Sail          Enter",
    // dialog 28
    "Captain,\n\n"
    "    We be sinking fast. The crew voted and ye shall have the honour of going down with the "
    "ship!\n",
    "        Continue!",
    // dialog 29
    "Captain my dear and oldest friend,\n"
    " As trustworthy as ye look, I cannot give ye credit! Ye have run low on gold!",
    "        Continue!",
    // dialog 30
    "Captain,\n\n"
    "    The yard master asks %i in gold to fix the ship and the riggings. Wish ye to pay the swab?\n",
    "      Aye        Nay",
    // dialog 31
    "Captain,\n\n"
    "    You are in luck your ship and riggins need no repairs!\n",
    "        Continue!",
    // dialog 32
    "Captain,\n"
    "   Preparing for battle, I see. Cannonball and powder is %i in gold.\n",
    "     BUY        PASS",
    // dialog 33
    "\n\n"
    "Well that was Great! How about another voyage my Capitan?\n",
    "      Aye        Nay",
    // dialog 34
    "Captain,\n\n"
    "    Ye have %i crewmen on board and have thus far ordered %i more. Any more for you today sir?\n",
    "    -10   -1   CLOSE   +1   +10",
    // dialog 35
    "Captain,\n\n"
    "    Ye have %i units of cannonballs & powder on board and have ordered %i more. Would though "
    "like to to order more?\n",
    "    -10   -1   CLOSE   +1   +10",
    // dialog 36
    "I may have some news for ye. The price be %i in gold. Shall you care to pay it?\n",
    "      Aye        Nay",
    // dialog 37
    "Thy crew looks mighty hungry! One days food for 1 man will cost ye %i in gold. Wouldst though "
    "care to place an order?\n",
    "      Aye        Nay",
    // dialog 38
    "Very good sir! It seems ye have %li in gold still.\n",
    "        Continue!",
    // dialog 39
    "Captain,\n\n"
    "    The cook says that this is the most food we can carry!\n",
    "        Continue!",
    // dialog 40
    "Captain,\n\n"
    "    We have too many cannon balls! The ship can not hold any more!\n",
    "        Continue!",
    // dialog 41
    "Captain,\n\n"
    "    We have as many men as we can use!\n",
    "        Continue!",
    // dialog 42
    "Captain,\n\n"
    "    Ye have run out of food and water on the way to the next port. All hands have perished!\n",
    "        Continue!",
    // dialog 43
    "Captain,\n\n"
    "    All ye hands are too weak, too many have perished, we can no longer sail! All is lost!\n",
    "        Continue!",
    // dialog 44
    "Captain,\n\n"
    "    The ship is badly damaged I know not how much more we can take of this bombardment!\n",
    "        Continue!",
    // dialog 45
    "Captain,\n\n"
    "    Ye have selected %s, and ye have %i of that on board. Wish ye to trade this item?\n",
    "      Aye        Nay",
    // dialog 46
    "Captain,\n\n"
    "    Be ye willing to pay %i in gold for %s?\n",
    "  Accept   Dicker    Pass",
    // dialog 47
    "Captain,\n\n"
    "    Be ye willing to take %i in gold for your %s?\n",
    "  Accept   Dicker    Pass",
    // dialog 48
    "Captain,\n\n"
    "    I no longer wish to trade in %s with you today!\n",
    "        Continue!",
    // dialog 49
    "captain,\n"
    "   Ye have a %i bundle supply of %s in the hold with room for %i more. After this transaction "
    "you'll have %li in gold. Care to %s more than %i?\n",
    "    -10   -1   CLOSE   +1   +10",
    // dialog 50
    "Captain,\n\n"
    "    It seems ye don't have that many of that item! Be ye tying to cheat me?\n",
    "      Aye        Nay",
    // dialog 51
    "Scoundrel!\n\n"
    "    I bid you GOOD DAY!\n",
    "        Continue!",
    // dialog 52
    "Captain,\n\n"
    "    Ye best check thy ship, me thinks ye have no room!",
    "        Continue!",
    // dialog 53
    "Captain,\n\n"
    "    Wish ye to end trading?\n",
    "      Aye        Nay",
    // dialog 54
    "Captain,\n\n"
    "   The agreed price on %s is %i, do we have a bargain?\n",
    "      Aye        Nay",
    // dialog 55
    "Captain!\n\n"
    "  Ye sunk the scurvy varmit! Are ye ready to board her?\n",
    "           Aye",
    // dialog 56
    "Well this is what I heard Captain:\n\n"
    "   %s\n",
    "        Continue!",
    // dialog 57
    "Log entries read as follows:\n\n"
    "  %s And also: %s\n",
    "        Continue!",
    // dialog 58
    "Captain,\n\n"
    "   Mighty fine choice there, ye found %i pieces of GOLD!\n",
    "        Continue!",
    // dialog 59
    "Captain,\n\n"
    "  Well have ye taken the time to read the instruction booklet yet?\n",
    "      Aye        Nay",
    // dialog 60
    "\n\n"
    "    Well, ye will be meeting my good friend Davey in the future I expect...\n\n"
    "Davey Jones that is! Har! Har! Har!\n",
    "        Continue!",
};

// Dialog n: message text entry 55 + 2n, buttons 56 + 2n.
constexpr int kDialogCount = 61;
// A dialog takes two neighbouring entries, hence the factor 2: dialog 49 has its message at 55 +
// 98 = 153 and its buttons at 154. argumentsFit evaluates this inside a static_assert, so the
// function and the table must stay constexpr and in the header; an index past the table does not
// compile there. At run time nothing here checks n, and showDialogWith asserts that it is from 0
// to kDialogCount - 1 before it calls.
constexpr const char* dialogMessage(int n) { return textTable[55 + 2 * n]; }
// drawButtonRow cuts the row at its spaces, so one word is one button and the spaces set where it
// stands. A row needs a leading space, one to six words and at most 35 characters. The usual Aye
// after six spaces has s = 6 and e = 9, which gives its region left 14 and right 23. The answer is
// the word's position from the left: the rows with -10, -1, CLOSE, +1 and +10 must keep that
// order, because chooseQuantity turns answers 0 to 4 into those steps, with CLOSE as 0 ending the
// loop.
constexpr const char* dialogButtons(int n) { return textTable[56 + 2 * n]; }

// The named groups of the table.
enum class LogPart : int16_t { opening = 0, closing = 1 };
// The enumerator's value is the table index itself, with no offset, so the two pieces must stay
// the first two entries in this order. Some words in the opening piece touch, as in
// "ransom,RADIRARODUD": the line up to the comma fills exactly 40 columns, so the console wrap
// starts the next line there. Adding a space or a line break at such a place, or changing the
// length of the line, would spoil the layout.
constexpr const char* captainsLog(LogPart part) { return textTable[int(part)]; }
// Title of place 0 (best) to 9 of the score table.
constexpr const char* scoreTitle(int rank) { return textTable[2 + rank]; }
// Place 0-10 (0-3 islands, 4-10 ports); 11-14 are empty names.
constexpr const char* placeName(int place) { return textTable[12 + place]; }
// The master trader of port 4-10.
constexpr const char* traderName(int port) { return textTable[23 + port]; }
// The valid choices are 0 to 5, entries 34 to 39. The count is not derived from the table: a
// seventh phrase needs this number raised and the later offsets, 40, 48, 54, 55 and 56, moved up
// by one, together with kTextCount.
constexpr int kRumourPhraseCount = 6;
// The choice is not checked: 6 would return "Tea", the first of the goods. Choice 2 reads entry
// 36, "was extremely scarce at ", whose last space is part of the result, so code that measures or
// joins the phrase has to count it.
constexpr const char* rumourPhrase(int choice) { return textTable[34 + choice]; }
// Goods 0 to 7 are entries 40 to 47, so good 3 is entry 43, "Medicine". Their number equals
// kGoodsCount in core/state.h, but this header does not include that one and nothing compares the
// two, so a change to either has to be made in both. Good 8 would return the first clue.
constexpr const char* goodName(int good) { return textTable[40 + good]; }
// Clues 0 to 5 fill entries 48 to 53, directly before the lead-in. Raising the count without
// adding a text and moving the offsets after it would let clue 6 return the lead-in as if it were
// a clue.
constexpr int kClueCount = 6;
// Clue 2 is entry 50, "The treasure be thirsty." The result is the clue alone, a complete sentence
// with its full stop; the lead-in is a separate entry, so the same text can be used with or
// without it.
constexpr const char* clueText(int clue) { return textTable[48 + clue]; }
// The text ends in a colon and a space, so a clue can follow it directly. It is a single entry,
// the last before the dialogs, which begin at 55.
constexpr const char* clueLeadIn() { return textTable[54]; }
