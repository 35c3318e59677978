#include "testsupport.h"
class TestRawReader : public QObject
{
    Q_OBJECT
private slots:
    void placeholder() {}
};
VEMLARIX_TEST_MAIN(TestRawReader)
#include "tst_rawreader.moc"
