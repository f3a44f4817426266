#pragma once

#include <QtGlobal>

// Counts the records that views being shown had to leave out because they
// came faster than the views took them (a bounded queue that dropped its
// oldest). Queues nobody takes (their window is hidden) do not count. Those
// who set data going at a speed of their choosing (the replay) compare the
// count before and after and tell the user. Any thread.
class ZDisplayDrops
{
public:
    static void add(qint64 records);
    static qint64 total();
};
