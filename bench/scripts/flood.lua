local function work(w, h, rounds)
  local grid, stack = {}, {}
  local seed = 11
  local regions, largest = 0, 0
  for round = 1, rounds do
  for p = 0, w * h - 1 do
    seed = (seed * 1103 + 12345) % 65536
    if seed % 100 < 38 then grid[p] = 1 else grid[p] = 0 end
  end
  for p = 0, w * h - 1 do
    if grid[p] == 0 then
      regions = regions + 1
      local size = 0
      grid[p] = 2
      local top = 0
      stack[0] = p
      while top >= 0 do
        local q = stack[top]
        top = top - 1
        size = size + 1
        local x, y = q % w, q // w
        if x > 0 and grid[q - 1] == 0 then grid[q - 1] = 2; top = top + 1; stack[top] = q - 1 end
        if x < w - 1 and grid[q + 1] == 0 then grid[q + 1] = 2; top = top + 1; stack[top] = q + 1 end
        if y > 0 and grid[q - w] == 0 then grid[q - w] = 2; top = top + 1; stack[top] = q - w end
        if y < h - 1 and grid[q + w] == 0 then grid[q + w] = 2; top = top + 1; stack[top] = q + w end
      end
      if size > largest then largest = size end
    end
  end
  end
  return regions * 100000 + largest
end
print(work(200, 100, 2))
