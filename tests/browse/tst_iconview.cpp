#include "testsupport.h"
class TestIconView : public QObject { Q_OBJECT };
VEMLARIX_TEST_MAIN(TestIconView)
#include "tst_iconview.moc"
