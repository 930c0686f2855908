object SelfForm: TSelfForm
  Caption = 'Own form'
  ClientWidth = 200
  ClientHeight = 80
  OnCreate = FormCreate
  object Lbl: TLabel
    Left = 8
    Top = 8
    Caption = 'Label'
  end
end
