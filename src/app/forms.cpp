/*
 * Builds the windows made at start, each with the main window as parent, and tears them all down
 * by deleting that parent alone.
 */
#include "app/forms.h"

void createAllForms()
{
    Form1 = new TForm1();
    Form2 = new TForm2(Form1);
    Form3 = new TForm3(Form1);
    Form4 = new TForm4(Form1);
    Form6 = new TForm6(Form1);
    Form7 = new TForm7(Form1);
    Form8 = new TForm8(Form1);
    Form10 = new TForm10(Form1);
    Form11 = new TForm11(Form1);
    Form12 = new TForm12(Form1);
}

void destroyAllForms()
{
    // The tool windows are children of the main window and go with it.
    delete Form1;
    // All fourteen pointers are cleared, including the on-demand ones deleted with Form1, so that
    // formOnDemand builds them anew after a later createAllForms.
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
    Form7 = nullptr;
    Form8 = nullptr;
    Form9 = nullptr;
    Form10 = nullptr;
    Form11 = nullptr;
    Form12 = nullptr;
    Form13 = nullptr;
    Form14 = nullptr;
}
