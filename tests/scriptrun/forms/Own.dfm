object OwnForm: TOwnForm
  Caption = 'Own'
  Left = 20
  Top = 20
  Width = 320
  Height = 200
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object FreeButton: TButton
    Left = 8
    Top = 8
    Caption = 'Free me'
    OnClick = FreeButtonClick
  end
  object Other: TButton
    Left = 100
    Top = 8
    Caption = 'Other'
    OnClick = OtherClick
  end
  object Group: TGroupBox
    Left = 8
    Top = 40
    Width = 200
    Height = 100
    Caption = 'Group'
    object Field: TEdit
      Left = 8
      Top = 20
      OnChange = FieldChange
      OnExit = FieldExit
    end
  end
end
