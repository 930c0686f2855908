#FORM TSelfForm, SelfForm.dfm
DIM Made

SUB FormCreate(Sender)
  Made = TEdit.Create(Self)
  Made.Parent = Self
  Made.Text = "made in " + Self.Caption
  Lbl.Caption = Self.Name
END SUB

FUNCTION Hello(Who)
  Hello = "Hello " + Who + " from " + Caption + " (" + Made.Text + ")"
END FUNCTION

DIM f AS TSelfForm
f = TSelfForm.Create(Nothing)
WriteLn(f.Made.Text)
WriteLn(f.Lbl.Caption)
WriteLn(f.Hello("main"))
f.Caption = "Renamed"
WriteLn(f.Hello("again"))
f.Free
