local function MakeVec(x, y) return {x, y, x * x + y * y} end
local function AddVec(a, b) return MakeVec(a[1] + b[1], a[2] + b[2]) end
local function Len2(v) return v[3] end
local function Wrap(v)
  if v[1] > 100 then v = MakeVec(v[1] - 200, v[2]) end
  if v[2] > 100 then v = MakeVec(v[1], v[2] - 200) end
  return v
end
local pts = {}
local n = 500
for i = 0, n - 1 do pts[i] = MakeVec(i % 23 - 11, i % 19 - 9) end
local hits = 0
local acc
for round = 1, 10 do
  acc = MakeVec(0, 0)
  for i = 0, n - 1 do
    pts[i] = AddVec(pts[i], MakeVec(math.fmod(round, 3) - 1, math.fmod(i, 5) - 2))
    pts[i] = Wrap(pts[i])
    if Len2(pts[i]) < 400 then hits = hits + 1 end
    acc = AddVec(acc, pts[i])
  end
end
print(hits .. ' ' .. acc[1] .. ' ' .. acc[2] .. ' ' .. Len2(acc))
