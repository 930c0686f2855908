#FORM TOwnForm, Own.dfm
' Arrays held in the form's globals, and controls of its form file that
' its handlers free.
DIM Names, Grid, Nest, Log
FUNCTION NameOf(i)
  NameOf = Names[i]
END FUNCTION
SUB FormCreate(Sender)
  Log = ""
  Names = VarArrayCreate([0, 2], 12)
  Names[0] = "a"
  Names[1] = "b"
  Names[2] = "c"
  Grid = VarArrayCreate([0, 1, 0, 1], 12)
  Grid[1, 1] = "g11"
  Nest = VarArrayCreate([0, 1], 12)
  Nest[1] = VarArrayCreate([0, 2], 12)
  Nest[1][2] = "n12"
END SUB
SUB FormDestroy(Sender)
  WriteLn("destroyed" & Log)
END SUB
SUB FreeButtonClick(Sender)
  Log = Log & " click"
  FreeButton.Free
END SUB
SUB OtherClick(Sender)
  Log = Log & " other"
  Sender.Free
END SUB
SUB FieldChange(Sender)
  Log = Log & " change"
END SUB
SUB FieldExit(Sender)
  Log = Log & " exit"
END SUB
