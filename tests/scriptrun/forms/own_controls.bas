' Indexes on a form's global reach its value, for reading and writing,
' nested too; controls of the form file are freed by the script.
USES OwnUnit
DIM f, field
f = TOwnForm.Create(Nothing)
WriteLn(f.Names[1] & "!")
f.Names[1] = "x"
WriteLn(f.NameOf(1) & " " & f.Names[1])
WriteLn(f.Grid[1, 1])
f.Grid[0, 1] = "g01"
WriteLn(f.Grid[0, 1])
WriteLn(f.Nest[1][2])
f.Nest[1][0] = "n10"
WriteLn(f.Nest[1][0])
f.Show
f.FreeButton.Click
f.Other.Click
field = f.Field
field.Text = "typed"
f.Group.Free
f.Free
WriteLn("end")
