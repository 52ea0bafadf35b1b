// The slider and the segmented choice of figure controls.
/** A range input whose position follows the value and whose spoken value is given. */
export function Slider(props: {
  id: string;
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  valueText: string;
  onValue: (value: number) => void;
}) {
  return (
    <input
      id={props.id}
      class="fenn-slider"
      type="range"
      aria-label={props.label}
      min={props.min}
      max={props.max}
      step={props.step ?? 'any'}
      value={props.value}
      aria-valuetext={props.valueText}
      onInput={(e) => {
        const n = Number((e.currentTarget as HTMLInputElement).value);
        if (Number.isFinite(n)) props.onValue(n);
      }}
    />
  );
}

/** A field set of radio buttons, one per option. */
export function SegmentedChoice(props: {
  name: string;
  groupId: string;
  legend: string;
  options: readonly string[];
  selected: number;
  onSelect: (index: number) => void;
}) {
  return (
    <fieldset class="fenn-segmented" data-param={props.name}>
      <legend class="fenn-param-name">{props.legend}</legend>
      {props.options.map((option, i) => (
        <label class="fenn-segment" key={i}>
          <input type="radio" name={props.groupId} checked={i === props.selected} onChange={() => props.onSelect(i)} />
          {option}
        </label>
      ))}
    </fieldset>
  );
}
