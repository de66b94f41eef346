#pragma once
// A shop that has traded for a while, written straight into its tables the way the
// settlement keeps them: a catalogue in a category tree and settled days of tickets with
// their lines, tenders and settlement rows. Seeded, so the same sizes give the same shop.
// The benchmarks build a year (and three) with it; tests build a few days.

#include <QDate>
#include <QString>
#include <cstdint>

namespace kv {
class Database;
}

namespace kvtest {

struct YearShopSize {
    int goods = 100000;          // 0: the goods already in the shop (an imported catalogue)
    int categories = 1000;       // in three levels under the root
    int days = 365;              // settled days from `first`
    int ticketsPerDay = 200;
    int linesPerTicket = 10;
    int returnEvery = 50;        // every n-th ticket is a customer's return
    QDate first = QDate(2026, 1, 1);
    std::uint32_t seed = 20261213;
};

struct YearShopFigures {
    int goods = 0, categories = 0, tickets = 0, lines = 0, settlementRows = 0;
    QDate last;  // the last settled day
};

// Fills the shop: categories, goods, and days of settled tickets. The first lines of
// the year name every goods once, so a year's sales goods report lists every goods.
// Rows go in batches through bound statements (the same text on both engines).
YearShopFigures FillYearShop(kv::Database& db, const YearShopSize& size);

// Only the catalogue: categories and goods with prices, stock and limits.
YearShopFigures FillCatalogue(kv::Database& db, const YearShopSize& size);

}  // namespace kvtest
