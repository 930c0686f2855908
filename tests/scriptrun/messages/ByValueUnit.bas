#FORM TByValueForm, ByValue.dfm
SUB DigitsKeyPress(Sender, Key)
  IF Key < "0" OR Key > "9" THEN
    Key = ""
  END IF
END SUB
